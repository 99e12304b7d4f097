/*
 * Stores each name's characters in the table's blocks and splits them at the separator into
 * namespace and local views. It rebuilds the stored text from those two views, and finds an
 * element's first direct child with a given plain name.
 */
#include "core/xml/xml_tree.h"

namespace tolvex {

std::uint32_t XmlNameTable::add(std::string_view raw, char separator)
{
    if (raw.size() > left_) {
        // Names are short: a block holds many, a longer name gets its own.
        constexpr std::size_t BLOCK = 4096;
        const std::size_t bytes = std::max(BLOCK, raw.size());
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        free_ = blocks_.back().get();
        left_ = bytes;
    }
    XmlName& name = names_.push();
    const std::string_view s(free_, raw.size());
    std::copy(raw.begin(), raw.end(), free_);
    free_ += raw.size();
    left_ -= raw.size();
    const auto sep = s.find(separator);
    // A name with a separator splits around it: "urn:a|item" with '|' gives ns "urn:a" and local
    // "item". Without one, the whole text is the local name and ns is empty.
    name = sep == std::string_view::npos ? XmlName{std::string_view(), s} : XmlName{s.substr(0, sep), s.substr(sep + 1)};
    return static_cast<std::uint32_t>(names_.size() - 1);
}

std::string_view XmlNameTable::raw(std::uint32_t number) const
{
    const XmlName& name = names_[number];
    if (name.ns.empty())
        return name.local;
    // Both views point into one stored copy, with the separator byte between them. So the span
    // from the ns start to the local end is the raw text.
    return std::string_view(name.ns.data(), static_cast<std::size_t>(name.local.data() + name.local.size() - name.ns.data()));
}

XmlElement XmlElement::first_child(std::string_view plain_name) const
{
    // Each step jumps past the current child's whole subtree, so only direct children are
    // compared.
    for (XmlElement child : children()) {
        if (child.is(plain_name)) return child;
    }
    return XmlElement();
}

} // namespace tolvex
