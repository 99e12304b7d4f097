#include "core/xml/xml_tree.h"

namespace tolvex {

XmlElement XmlElement::first_child(std::string_view plain_name) const
{
    for (XmlElement child : children()) {
        if (child.is(plain_name)) return child;
    }
    return XmlElement();
}

} // namespace tolvex
