#pragma once
// A small XML element tree: elements with namespace-aware names, attributes
// in source order, element text and the text after each element (its tail).
//
// A document is built once by parse_xml and never changes afterwards. It owns
// every element, name and character in a few large stores, so building,
// walking and destroying a tree never recurses and costs few allocations,
// however large or deeply nested the document is. Elements hold views into
// these stores that stay valid as long as the document lives.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

struct XmlName {
    std::string_view ns;     // namespace URI; empty when the name is in no namespace
    std::string_view local;  // local name (without prefix)
    bool operator==(const XmlName&) const = default;
};

struct XmlAttribute {
    XmlName name;
    std::string_view value;
};

struct XmlElement {
    XmlName name;
    std::span<const XmlAttribute> attrs;  // in source order
    std::string_view text;  // element text (before the first child); empty = none
    std::string_view tail;  // text after the end tag, before the next sibling or the parent's end
    std::span<XmlElement* const> children;
    XmlElement* parent = nullptr;
    std::uint32_t ordinal = 0;  // position in document order (0 = root)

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

    const XmlElement* root() const { return count_ ? &element(0) : nullptr; }
    std::size_t element_count() const { return count_; }
    // The element at a position in document order (the order of the start tags).
    const XmlElement& element(std::size_t ordinal) const
    {
        return chunks_[ordinal >> CHUNK_BITS][ordinal & (CHUNK - 1)];
    }

private:
    friend class XmlBuilder;
    static constexpr std::size_t CHUNK_BITS = 12;
    static constexpr std::size_t CHUNK = std::size_t{1} << CHUNK_BITS;

    XmlElement& element_mut(std::size_t ordinal) { return chunks_[ordinal >> CHUNK_BITS][ordinal & (CHUNK - 1)]; }

    std::vector<std::unique_ptr<XmlElement[]>> chunks_;  // element storage; addresses never move
    std::size_t count_ = 0;
    std::string chars_;                      // element texts, tails and attribute values
    std::vector<std::unique_ptr<std::string>> names_;  // distinct raw names
    std::vector<XmlAttribute> attr_store_;
    std::vector<XmlElement*> child_store_;
};

// Parses UTF-8 text (already decoded) into a document. The encoding named in
// the text's declaration is never consulted; no external entity or DTD is
// loaded. Returns nullptr when the text is not well-formed; `error` then holds
// the parser's message.
std::shared_ptr<const XmlDocument> parse_xml(std::string_view utf8, std::string* error = nullptr);

} // namespace tolvex
