#pragma once
// A small XML element tree: elements with namespace-aware names, attributes
// in source order, element text and the text after each element (its tail).
// The document owns every element in one flat store, so building, walking
// and destroying a tree never recurses, however deep it is nested.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

struct XmlName {
    std::string ns;     // namespace URI; empty when the name is in no namespace
    std::string local;  // local name (without prefix)
    bool operator==(const XmlName&) const = default;
};

struct XmlAttribute {
    XmlName name;
    std::string value;
};

struct XmlElement {
    XmlName name;
    std::vector<XmlAttribute> attrs;  // in source order
    std::string text;  // element text (before the first child); empty = none
    std::string tail;  // text after the end tag, before the next sibling or the parent's end
    std::vector<XmlElement*> children;
    XmlElement* parent = nullptr;

    // True when the element has this name and no namespace.
    bool is(std::string_view plain_name) const { return name.ns.empty() && name.local == plain_name; }
    // First direct child with this plain name, or nullptr.
    const XmlElement* first_child(std::string_view plain_name) const;
};

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    XmlElement* root() const { return root_; }
    XmlElement* add_element(XmlElement* parent);  // appends a new child (root when parent is null)
    std::size_t element_count() const { return store_.size(); }
    // Every element, in document order (the order of their start tags).
    const std::deque<XmlElement>& elements() const { return store_; }

private:
    std::deque<XmlElement> store_;
    XmlElement* root_ = nullptr;
};

// Parses UTF-8 text (already decoded) into a document. The encoding named in
// the text's declaration is never consulted; no external entity or DTD is
// loaded. Returns nullptr when the text is not well-formed; `error` then holds
// the parser's message.
std::shared_ptr<XmlDocument> parse_xml(std::string_view utf8, std::string* error = nullptr);

} // namespace tolvex
