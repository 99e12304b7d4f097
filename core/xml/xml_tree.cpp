#include "core/xml/xml_tree.h"

namespace tolvex {

const XmlElement* XmlElement::first_child(std::string_view plain_name) const
{
    for (const XmlElement* child : children) {
        if (child->is(plain_name)) return child;
    }
    return nullptr;
}

} // namespace tolvex
