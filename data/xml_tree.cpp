/*
 * Appends elements to the document's store and finds a direct child by plain name.
 */
#include "data/xml_tree.h"

namespace tolvex {

const XmlElement* XmlElement::first_child(std::string_view plain_name) const
{
    for (const XmlElement* child : children) {
        if (child->is(plain_name)) return child;
    }
    return nullptr;
}

XmlElement* XmlDocument::add_element(XmlElement* parent)
{
    // Appending to a deque never moves earlier elements, so child and root pointers stay valid.
    XmlElement& e = store_.emplace_back();
    e.parent = parent;
    if (parent) {
        parent->children.push_back(&e);
    } else {
        root_ = &e;
    }
    return &e;
}

} // namespace tolvex
