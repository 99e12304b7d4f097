#include "core/xml/xml_writer.h"

#include "core/sys/large_pages.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolvex {

namespace {

constexpr std::string_view XSI_URI = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view XS_URI = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view XML_URI = "http://www.w3.org/XML/1998/namespace";

// Namespace URI -> prefix, in the order of first use in the document.
class Prefixes {
public:
    explicit Prefixes(const XmlDocument& doc)
    {
        if (!doc.has_namespaces()) return;
        // Each element's name, then its attributes' names: the order in
        // which they stand in the text.
        for (std::size_t i = 0; i < doc.element_count(); ++i) {
            const XmlElement e = doc.element(i);
            add(e.name().ns);
            for (const XmlAttribute& a : e.attrs()) add(a.name.ns);
        }
    }

    std::string_view prefix(std::string_view uri) const { return map_.at(uri); }

    // Declarations as (prefix, uri), sorted by prefix.
    std::vector<std::pair<std::string, std::string_view>> declarations() const
    {
        std::vector<std::pair<std::string, std::string_view>> out;
        for (const auto& [uri, prefix] : map_) {
            if (uri != XML_URI) out.emplace_back(prefix, uri);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    void add(std::string_view uri)
    {
        if (uri.empty() || map_.count(uri)) return;
        if (uri == XML_URI) {
            map_.emplace(uri, "xml");  // never declared, not counted
            return;
        }
        map_.emplace(uri, uri == XSI_URI ? std::string("xsi")
                          : uri == XS_URI ? std::string("xs")
                                          : "ns" + std::to_string(declared_));
        ++declared_;
    }

    std::unordered_map<std::string_view, std::string> map_;
    int declared_ = 0;
};

// Characters that need more than themselves in element text (1) and in
// attribute values (2).
constexpr std::array<unsigned char, 256> make_escape_table()
{
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {'&', '<', '>', '\n'}) t[c] |= 1;
    for (unsigned char c : {'&', '<', '>', '"', '\r', '\n', '\t'}) t[c] |= 2;
    return t;
}
constexpr auto ESCAPE = make_escape_table();

class Writer {
public:
    Writer(const XmlDocument& doc, const TextOverrides& overrides, std::string_view line_end)
        : prefixes_(doc), line_end_(line_end)
    {
        // Sorted into document order, so the walk below meets them in turn.
        overrides_.reserve(overrides.size());
        for (const auto& [elem, text] : overrides) overrides_.push_back({elem.ordinal(), text});
        std::sort(overrides_.begin(), overrides_.end(),
                  [](const Override& a, const Override& b) { return a.ordinal < b.ordinal; });
    }

    std::string write(const XmlDocument& doc)
    {
        out_.reserve(estimate(doc));
        use_large_pages_if_large(out_);
        out_ += "<?xml version='1.0' encoding='utf-8'?>";
        out_ += line_end_;
        if (doc.root()) write_tree(doc);
        return std::move(out_);
    }

private:
    struct Override {
        std::uint32_t ordinal;
        std::string_view text;
    };

    // Output is about as long as the text read, a little longer with the
    // short form of empty elements and the escapes.
    static std::size_t estimate(const XmlDocument& doc) { return 64 + doc.source_size() + doc.source_size() / 16; }

    std::string_view text_of(XmlElement e)
    {
        const std::uint32_t ordinal = e.ordinal();
        while (next_override_ < overrides_.size() && overrides_[next_override_].ordinal < ordinal) {
            ++next_override_;
        }
        if (next_override_ < overrides_.size() && overrides_[next_override_].ordinal == ordinal) {
            return overrides_[next_override_].text;
        }
        return e.text();
    }

    void write_name(const XmlName& name)
    {
        if (!name.ns.empty()) {
            out_ += prefixes_.prefix(name.ns);
            out_ += ':';
        }
        out_ += name.local;
    }

    // Element text and tails (mask 1): &, < and > escaped, line breaks as the
    // line end. Attribute values (mask 2): also quotes, CR, LF and tab.
    void write_escaped(std::string_view s, unsigned char mask)
    {
        const char* p = s.data();
        const char* end = p + s.size();
        const char* run = p;
        for (; p != end; ++p) {
            if (!(ESCAPE[static_cast<unsigned char>(*p)] & mask)) continue;
            out_.append(run, static_cast<std::size_t>(p - run));
            run = p + 1;
            switch (*p) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            case '"': out_ += "&quot;"; break;
            case '\r': out_ += "&#13;"; break;
            case '\t': out_ += "&#09;"; break;
            case '\n': out_ += mask == 1 ? line_end_ : std::string_view("&#10;"); break;
            default: break;
            }
        }
        out_.append(run, static_cast<std::size_t>(end - run));
    }

    void write_attr(std::string_view value)
    {
        out_ += "=\"";
        write_escaped(value, 2);
        out_ += '"';
    }

    // Writes the start tag; true when the element is written as "<name />".
    bool write_start(XmlElement e, const XmlDocument& doc)
    {
        out_ += '<';
        write_name(e.name());
        if (e.ordinal() == 0) {
            for (const auto& [prefix, uri] : prefixes_.declarations()) {
                out_ += " xmlns:";
                out_ += prefix;
                write_attr(uri);
            }
        }
        for (const XmlAttribute a : e.attrs()) {
            out_ += ' ';
            write_name(a.name);
            write_attr(a.value);
        }
        const std::string_view text = text_of(e);
        if (text.empty() && doc.subtree_end(e.ordinal()) == e.ordinal() + 1) {
            out_ += " />";
            return true;
        }
        out_ += '>';
        write_escaped(text, 1);
        return false;
    }

    void write_end(XmlElement e)
    {
        out_ += "</";
        write_name(e.name());
        out_ += '>';
        if (e.ordinal() != 0) write_escaped(e.tail(), 1);
    }

    // In document order; an element is closed once the walk reaches the end
    // of its subtree. The open elements are kept in a list, so any nesting
    // depth is fine.
    void write_tree(const XmlDocument& doc)
    {
        std::vector<std::uint32_t> open;
        const auto count = static_cast<std::uint32_t>(doc.element_count());
        for (std::uint32_t i = 0; i < count; ++i) {
            while (!open.empty() && doc.subtree_end(open.back()) <= i) {
                write_end(doc.element(open.back()));
                open.pop_back();
            }
            const XmlElement e = doc.element(i);
            if (write_start(e, doc)) {
                if (i != 0) write_escaped(e.tail(), 1);
            } else {
                open.push_back(i);
            }
        }
        while (!open.empty()) {
            write_end(doc.element(open.back()));
            open.pop_back();
        }
    }

    Prefixes prefixes_;
    std::vector<Override> overrides_;
    std::size_t next_override_ = 0;
    std::string_view line_end_;
    std::string out_;
};

} // namespace

std::string serialize_xml(const XmlDocument& doc, const TextOverrides& overrides, std::string_view line_end)
{
    return Writer(doc, overrides, line_end).write(doc);
}

} // namespace tolvex
