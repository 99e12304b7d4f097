#pragma once
// A small XML element tree: elements with namespace-aware names, attributes
// in source order, element text and the text after each element (its tail).
//
// A document is built once by parse_xml and never changes afterwards. It
// keeps its elements in document order (the order of their start tags) as
// compact records of three 32-bit words into a few large stores (the few
// elements with attributes, with a name beyond the first 32,767 or with a
// subtree of 65,535 elements or more are listed apart): the elements
// of one element's subtree follow it directly, so its first child is the next
// record and each child's next sibling is the record after that child's
// subtree. Names are stored once for all documents that one parser reads,
// each white-space text (the indentation between elements) once per
// document. Building, walking and destroying
// a tree never recurses and costs few allocations, however large or deeply
// nested the document is.
//
// Elements are reached through XmlElement, a reference to one record that is
// cheap to copy and stays valid as long as the document lives.

#include "core/sys/large_pages.h"
#include "core/xml/encoding.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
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

class XmlDocument;
class XmlChildren;
class XmlNameIndex;
class XmlAttributes;

class XmlElement {
public:
    XmlElement() = default;  // refers to no element
    explicit operator bool() const { return doc_ != nullptr; }
    bool operator==(const XmlElement&) const = default;

    // Position in document order (0 = root).
    std::uint32_t ordinal() const { return index_; }
    const XmlName& name() const;
    XmlAttributes attrs() const;  // in source order
    std::string_view text() const;  // element text (before the first child); empty = none
    std::string_view tail() const;  // text after the end tag, before the next sibling or the parent's end
    XmlChildren children() const;

    // True when the element has this name and no namespace.
    bool is(std::string_view plain_name) const;
    // First direct child with this plain name; refers to no element when there is none.
    XmlElement first_child(std::string_view plain_name) const;

private:
    friend class XmlDocument;
    XmlElement(const XmlDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}

    const XmlDocument* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

// Records in blocks that never move and are never cleared before use.
// The blocks grow geometrically: block k holds (first block) << k records,
// so that a small document takes little memory and a large one few blocks.
// A block of LARGE_REGION bytes or more is aligned to a large page and
// backed by large pages; blocks of 12-byte records that large are a whole
// number of large pages wide.
template <typename T>
class XmlRecords {
public:
    XmlRecords() = default;
    XmlRecords(const XmlRecords&) = delete;
    XmlRecords& operator=(const XmlRecords&) = delete;
    ~XmlRecords() { release_all(); }
    T& operator[](std::size_t i) { return *at(i); }
    const T& operator[](std::size_t i) const { return *at(i); }
    std::size_t size() const { return size_; }
    // Before the first record: the first block holds about `records`
    // records (a power of two, at least MIN_FIRST).
    void set_first_block(std::size_t records)
    {
        first_bits_ = static_cast<std::uint8_t>(std::bit_width(std::max(records, MIN_FIRST) - 1));
    }
    T& push()
    {
        if (next_ == end_) {
            // No more records than 32 bits count: past them, no room.
            if ((((std::size_t{2} << blocks_) - 1) << first_bits_) > UINT32_MAX)
                throw std::bad_alloc();
            // The records are plain data, each written before it is read.
            const std::size_t bytes = block_bytes(blocks_);
            if (blocks_ > 0) {
                // The list of blocks is made anew for each block after the
                // first: there are a few dozen at most.
                auto* table = new T*[blocks_ + 1];
                std::copy(table_, table_ + blocks_, table);
                if (table_ != &first_)
                    delete[] table_;
                table_ = table;
            }
            T* block = acquire(bytes);
            table_[blocks_++] = block;
            next_ = block;
            end_ = block + bytes / sizeof(T);
        }
        ++size_;
        return *next_++;
    }
    // Copies the records, in order, to `place`, which holds size() of them.
    void copy_to(T* place) const
    {
        for (std::size_t k = 0, done = 0; done < size_; ++k) {
            const std::size_t n = std::min(size_ - done, block_bytes(k) / sizeof(T));
            std::copy(table_[k], table_[k] + n, place + done);
            done += n;
        }
    }
    // Gives back the blocks and reads the `n` records at `place` instead,
    // which stay where they are, owned by someone else, as long as these
    // records are read; no record is pushed after this.
    void refer_to(T* place, std::size_t n)
    {
        release_all();
        first_ = place;
        next_ = end_ = nullptr;
        size_ = static_cast<std::uint32_t>(n);
        blocks_ = 0;
        first_bits_ = static_cast<std::uint8_t>(std::bit_width(n));  // every record in the first block
    }
    // Gives back what the last block has no record in, when it is a small
    // one; no record is pushed after this.
    void trim()
    {
        if (blocks_ == 0 || block_bytes(blocks_ - 1) >= LARGE_REGION || next_ == end_)
            return;
        T*& last = table_[blocks_ - 1];
        const auto used = static_cast<std::size_t>(next_ - last);
        if (void* smaller = std::realloc(last, std::max<std::size_t>(used, 1) * sizeof(T)))
            last = static_cast<T*>(smaller);
        next_ = end_ = nullptr;
    }
    // The first block: the records themselves after refer_to.
    const T* first_block() const { return table_[0]; }

private:
    static constexpr std::size_t MIN_FIRST = 16;
    T* at(std::size_t i) const
    {
        // Block k begins at record (2^k - 1) << first_bits_.
        const auto k = static_cast<unsigned>(std::bit_width((i >> first_bits_) + 1) - 1);
        return table_[k] + (i - (((std::size_t{1} << k) - 1) << first_bits_));
    }
    std::size_t block_bytes(std::size_t k) const { return sizeof(T) << (first_bits_ + k); }
    // Small blocks come from malloc, so that the last one can shrink in place.
    static T* acquire(std::size_t bytes)
    {
        if (bytes < LARGE_REGION) {
            void* block = std::malloc(bytes);
            if (!block) throw std::bad_alloc();
            return static_cast<T*>(block);
        }
        T* block = static_cast<T*>(::operator new(bytes, LARGE_PAGE_ALIGN));
        use_large_pages(block, bytes);
        return block;
    }
    void release_all()
    {
        for (std::size_t k = 0; k < blocks_; ++k)
            release(table_[k], block_bytes(k));
        if (table_ != &first_)
            delete[] table_;
        table_ = &first_;
        blocks_ = 0;
    }
    static void release(T* block, std::size_t bytes)
    {
        if (bytes < LARGE_REGION)
            std::free(block);
        else
            ::operator delete(block, LARGE_PAGE_ALIGN);
    }

    // The blocks: a document of one block (most are small) keeps its list
    // in first_, without an allocation of its own.
    T* first_ = nullptr;
    T** table_ = &first_;
    T* next_ = nullptr;  // where the next record goes
    T* end_ = nullptr;   // the end of the last block
    // A document holds fewer than 2^32 elements or attributes (its text
    // is less than 2 GiB). A document holds a few of these, and a folder
    // thousands of documents: the counts are kept small.
    std::uint32_t size_ = 0;
    std::uint8_t blocks_ = 0;
    std::uint8_t first_bits_ = std::bit_width(MIN_FIRST - 1);
};

// The names of the documents that one parser reads, each stored once and
// never moved, numbered in the order they were first met; shared by those
// documents. Names are added only by that parser, while it reads a document
// that nobody else reads yet.
class XmlNameTable {
public:
    XmlNameTable() = default;
    XmlNameTable(const XmlNameTable&) = delete;
    XmlNameTable& operator=(const XmlNameTable&) = delete;

    const XmlName& operator[](std::uint32_t number) const { return names_[number]; }
    std::size_t size() const { return names_.size(); }
    // Stores a name as the parser reports it ("{namespace URI}{separator}
    // {local name}", or the local name alone); its number. The stored text
    // stays where it is as long as the table lives.
    std::uint32_t add(std::string_view raw, char separator);
    // The stored text of a name added as `raw`.
    std::string_view raw(std::uint32_t number) const;

private:
    XmlRecords<XmlName> names_;
    std::vector<std::unique_ptr<char[]>> blocks_;  // the names' characters
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument()
    {
        if (packed_) {
            // The block begins with the Rare part, when there is one, else
            // with the element records.
            void* const block = rare_ ? static_cast<void*>(rare_) : const_cast<Node*>(nodes_.first_block());
            if (rare_) rare_->~Rare();
            std::free(block);
        } else {
            delete rare_;
            std::free(chars_);
        }
    }

    // Refers to no element in a document without elements.
    XmlElement root() const { return count_ ? XmlElement(this, 0) : XmlElement(); }
    std::size_t element_count() const { return count_; }
    // The element at a position in document order.
    XmlElement element(std::size_t ordinal) const { return XmlElement(this, static_cast<std::uint32_t>(ordinal)); }
    // Position just after an element's subtree: its next sibling, if it has one.
    std::uint32_t subtree_end(std::uint32_t ordinal) const
    {
        const std::uint32_t span = nodes_[ordinal].head >> SPAN_SHIFT;
        return span != FAR_SPAN ? ordinal + span : far(rare_->far->ends, ordinal);
    }
    // Whether any element or attribute name is in a namespace.
    bool has_namespaces() const { return namespaced_; }
    // The attribute at a position among all attributes of the document.
    XmlAttribute attribute(std::uint32_t i) const
    {
        const Attr& a = rare_->attrs[i];
        return {(*names_)[a.name], view(a.value)};
    }
    // Size of the text the document was read from.
    std::size_t source_size() const { return source_size_; }

private:
    friend class XmlBuilder;
    friend class XmlElement;

    // A text is its position in chars_, where its length (7 bits a byte,
    // low bits first, the high bit set on every byte but the last) stands
    // before its characters. Position 0 holds the empty text.
    using Text = std::uint32_t;
    // An element's head: its name's number in the name table (the low 15 bits),
    // whether it has attributes (bit 15) and the number of elements of its
    // subtree, itself included (the high 16 bits). A name or a subtree too
    // large for its bits stands in far_names_ or far_ends_ instead.
    static constexpr std::uint32_t NAME_MASK = 0x7FFF;
    static constexpr std::uint32_t FAR_NAME = NAME_MASK;
    static constexpr std::uint32_t HAS_ATTRS = std::uint32_t{1} << 15;
    static constexpr unsigned SPAN_SHIFT = 16;
    static constexpr std::uint32_t FAR_SPAN = 0xFFFF;
    struct Node {
        std::uint32_t head;
        Text text, tail;
    };
    // What an element's head has no room for: its name's number or the
    // first position after its subtree.
    struct Far {
        std::uint32_t element, value;
    };
    // An element with attributes and its first attribute in attrs_; they
    // run to the next such element's first.
    struct AttrStart {
        std::uint32_t element, first;
    };
    struct Attr {
        std::uint32_t name;
        Text value;
    };

    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    // The value listed for an element in a list of them in document order.
    static std::uint32_t far(const std::vector<Far>& list, std::uint32_t i)
    {
        return std::lower_bound(list.begin(), list.end(), i, [](const Far& f, std::uint32_t e) { return f.element < e; })
            ->value;
    }
    std::uint32_t name_number(std::uint32_t i) const
    {
        const std::uint32_t n = nodes_[i].head & NAME_MASK;
        return n != FAR_NAME ? n : far(rare_->far->names, i);
    }
    std::string_view view(Text t) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(chars_) + t;
        std::size_t len = *p & 0x7F;
        for (unsigned shift = 7; *p++ & 0x80; shift += 7) len |= std::size_t{*p & 0x7Fu} << shift;
        return std::string_view(reinterpret_cast<const char*>(p), len);
    }
    // The attributes of an element: [first, end) in attrs_.
    std::pair<std::uint32_t, std::uint32_t> attr_range(std::uint32_t i) const
    {
        if (!(nodes_[i].head & HAS_ATTRS)) return {0, 0};
        const XmlRecords<AttrStart>& starts = rare_->attr_starts;
        std::size_t low = 0, count = starts.size();  // the start of element i is among these
        while (count > 1) {
            const std::size_t half = count / 2;
            if (starts[low + half].element <= i) low += half;
            count -= half;
        }
        const std::uint32_t end =
            low + 1 == starts.size() ? static_cast<std::uint32_t>(rare_->attrs.size()) : starts[low + 1].first;
        return {starts[low].first, end};
    }

    // What few documents hold: attributes, and names and subtrees too
    // large for an element's head (only very large documents have those).
    // Kept apart, so that a small document (a folder may hold thousands)
    // is small.
    struct FarLists {
        std::vector<Far> names;  // in document order
        std::vector<Far> ends;   // in document order
    };
    struct Rare {
        XmlRecords<Attr> attrs;
        XmlRecords<AttrStart> attr_starts;  // in document order
        std::unique_ptr<FarLists> far;      // made when first needed
        FarLists& far_lists()
        {
            if (!far) far = std::make_unique<FarLists>();
            return *far;
        }
    };
    Rare& rare()  // for the builder
    {
        if (!rare_) rare_ = new Rare();
        return *rare_;
    }

    XmlRecords<Node> nodes_;
    std::uint32_t count_ = 0;
    bool namespaced_ = false;
    // A small document, once built, is laid into one block: its Rare part
    // with its records, its element records and its texts. A large one
    // keeps a block for each part.
    bool packed_ = false;
    Rare* rare_ = nullptr;  // made when first needed
    // Element texts, tails and attribute values, each after its length.
    char* chars_ = nullptr;
    std::shared_ptr<const XmlNameTable> names_;  // shared with other documents of its parser
    std::size_t source_size_ = 0;
};

// Positions of a document walked in order: `Step` tells what stands at a
// position and which position follows.
template <typename Step>
class XmlIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename Step::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    XmlIterator() = default;
    XmlIterator(const XmlDocument* doc, std::uint32_t i) : doc_(doc), i_(i) {}
    value_type operator*() const { return Step::at(*doc_, i_); }
    XmlIterator& operator++()
    {
        i_ = Step::next(*doc_, i_);
        return *this;
    }
    XmlIterator operator++(int)
    {
        XmlIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const XmlIterator& o) const { return i_ == o.i_; }

private:
    const XmlDocument* doc_ = nullptr;
    std::uint32_t i_ = 0;
};

template <typename Step>
class XmlRange {
public:
    using iterator = XmlIterator<Step>;
    XmlRange(const XmlDocument* doc, std::uint32_t first, std::uint32_t end) : doc_(doc), first_(first), end_(end) {}
    iterator begin() const { return iterator(doc_, first_); }
    iterator end() const { return iterator(doc_, end_); }
    bool empty() const { return first_ == end_; }

protected:
    const XmlDocument* doc_;
    std::uint32_t first_, end_;
};

// Children: each one's next sibling stands after its subtree.
struct XmlChildStep {
    using value_type = XmlElement;
    static XmlElement at(const XmlDocument& doc, std::uint32_t i) { return doc.element(i); }
    static std::uint32_t next(const XmlDocument& doc, std::uint32_t i) { return doc.subtree_end(i); }
};

struct XmlAttributeStep {
    using value_type = XmlAttribute;
    static XmlAttribute at(const XmlDocument& doc, std::uint32_t i) { return doc.attribute(i); }
    static std::uint32_t next(const XmlDocument&, std::uint32_t i) { return i + 1; }
};

// The direct children of an element, in document order.
class XmlChildren : public XmlRange<XmlChildStep> {
    using XmlRange::XmlRange;
};

// The attributes of an element, in source order.
class XmlAttributes : public XmlRange<XmlAttributeStep> {
public:
    using XmlRange::XmlRange;
    std::size_t size() const { return end_ - first_; }
    XmlAttribute operator[](std::size_t i) const { return doc_->attribute(first_ + static_cast<std::uint32_t>(i)); }
};

inline const XmlName& XmlElement::name() const
{
    return (*doc_->names_)[doc_->name_number(index_)];
}
inline std::string_view XmlElement::text() const { return doc_->view(doc_->node(index_).text); }
inline std::string_view XmlElement::tail() const { return doc_->view(doc_->node(index_).tail); }
inline XmlAttributes XmlElement::attrs() const
{
    const auto [first, end] = doc_->attr_range(index_);
    return XmlAttributes(doc_, first, end);
}
inline XmlChildren XmlElement::children() const
{
    return XmlChildren(doc_, index_ + 1, doc_->subtree_end(index_));
}
inline bool XmlElement::is(std::string_view plain_name) const
{
    const XmlName& n = name();
    return n.ns.empty() && n.local == plain_name;
}

// Parses text in the encoding given (UTF-8 unless told otherwise; see
// detect_encoding) into a document. The encoding named in the text's
// declaration is never consulted; no external entity or DTD is loaded.
// Returns nullptr when the text is not well-formed or too large for the
// document's 32-bit positions; `error` then holds the parser's message.
// Throws std::bad_alloc when memory runs out.
// `into`, when given, is an empty document to build into, such as one that
// is part of a larger record of the caller's (one allocation for both); it
// is what is returned, and after a failure holds part of the text (drop it).
std::shared_ptr<const XmlDocument> parse_xml(std::string_view text, std::string* error = nullptr,
                                             TextEncoding encoding = TextEncoding::Utf8,
                                             std::shared_ptr<XmlDocument> into = nullptr);

// The same for text that is read straight into the parser's own buffer, so
// that it is never copied. The text stays readable in the buffer until the
// parser is destroyed or given the next text. One parser can read text after
// text: its buffer is allocated once. Each text reads as if it were the
// first: after a text that failed, or that left the parser grown beyond what
// is worth keeping (very deep nesting, a very large buffer), the next text
// gets a new parser.
class XmlBufferParser {
public:
    XmlBufferParser();
    ~XmlBufferParser();
    XmlBufferParser(const XmlBufferParser&) = delete;
    XmlBufferParser& operator=(const XmlBufferParser&) = delete;

    // Texts of up to `largest` bytes are to come: the buffer is made that
    // large at once (when it is worth keeping), so that the texts are read
    // into memory that is used again, not into a new buffer for a larger one.
    void expect(std::size_t largest);
    // Room for `size` bytes of text, asked for once per text; nullptr when
    // the parser cannot take that many at once (then parse_xml can).
    char* buffer(std::size_t size);
    // Parses the first `size` bytes of the buffer as the whole text, in the
    // encoding given; throws std::bad_alloc when memory runs out. `into` as
    // for parse_xml.
    std::shared_ptr<const XmlDocument> parse(std::size_t size, std::string* error = nullptr,
                                             TextEncoding encoding = TextEncoding::Utf8,
                                             std::shared_ptr<XmlDocument> into = nullptr);

private:
    void* parser_;
    unsigned long salt_;     // the hash salt of every text this parser reads
    char* text_ = nullptr;   // the room given for the text
    std::unique_ptr<XmlNameIndex> names_;  // made with the first text
    bool used_ = false;      // given a text since the last reset
    bool reusable_ = true;   // the last text left the parser fit to reset
    std::size_t expected_ = 0;  // the room asked for at least
};

} // namespace tolvex
