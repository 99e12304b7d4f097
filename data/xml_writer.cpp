/*
 * Serializes a parsed XmlDocument back to text. Prefixes scans every element and attribute name
 * once, in document order, to give each namespace URI a prefix. Writer then writes the declaration
 * and walks the tree depth-first from the root with an explicit stack. For each element it emits
 * the start tag (namespace declarations only on the root), escaped text, children, end tag and
 * tail. An element's text comes from the overrides when one is keyed to that element, otherwise
 * from the tree.
 */
#include "data/xml_writer.h"

#include <algorithm>
#include <map>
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
        // Element name before its attributes, element by element, so prefix numbers follow first
        // appearance in the text.
        for (const XmlElement& e : doc.elements()) {
            add(e.name.ns);
            for (const XmlAttribute& a : e.attrs) add(a.name.ns);
        }
    }

    // Throws std::out_of_range for a URI the constructor never saw; every name written comes from
    // the same document, so each is present.
    const std::string& prefix(const std::string& uri) const { return map_.at(uri); }

    // Declarations sorted by prefix.
    std::vector<std::pair<std::string, std::string>> declarations() const
    {
        std::vector<std::pair<std::string, std::string>> out;  // prefix, uri
        for (const auto& [uri, prefix] : map_) {
            if (uri != XML_URI) out.emplace_back(prefix, uri);
        }
        // Plain string order, so ns10 sorts before ns2.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    void add(const std::string& uri)
    {
        if (uri.empty() || map_.count(uri)) return;
        if (uri == XML_URI) {
            map_.emplace(uri, "xml");  // never declared, not counted
        } else if (uri == XSI_URI) {
            map_.emplace(uri, "xsi");
            ++declared_;
        } else if (uri == XS_URI) {
            map_.emplace(uri, "xs");
            ++declared_;
        } else {
            // declared_ also counts xsi and xs, so numbers can skip: URIs A, XSI, B in that order
            // give ns0, xsi, ns2.
            map_.emplace(uri, "ns" + std::to_string(declared_));
            ++declared_;
        }
    }

    std::unordered_map<std::string, std::string> map_;
    int declared_ = 0;
};

class Writer {
public:
    Writer(const XmlDocument& doc, const TextOverrides& overrides, std::string_view line_end)
        : prefixes_(doc), overrides_(overrides), line_end_(line_end)
    {
    }

    std::string write(const XmlDocument& doc)
    {
        out_.reserve(estimate(doc));
        out_ += "<?xml version='1.0' encoding='utf-8'?>";
        out_ += line_end_;
        if (doc.root()) write_tree(doc.root());
        return std::move(out_);
    }

private:
    static std::size_t estimate(const XmlDocument& doc)
    {
        std::size_t n = 64;
        for (const XmlElement& e : doc.elements()) {
            // The name counts twice for start and end tag, plus 8 for brackets and slashes;
            // element a with text hi and no tail adds 2 + 2 + 0 + 8 = 12.
            n += 2 * e.name.local.size() + e.text.size() + e.tail.size() + 8;
            for (const XmlAttribute& a : e.attrs) n += a.name.local.size() + a.value.size() + 4;
        }
        // An eighth more for prefixes and escapes.
        return n + n / 8;
    }

    const std::string& text_of(const XmlElement* e) const
    {
        if (!overrides_.empty()) {
            auto it = overrides_.find(e);
            if (it != overrides_.end()) return it->second;
        }
        return e->text;
    }

    void write_name(const XmlName& name)
    {
        if (!name.ns.empty()) {
            out_ += prefixes_.prefix(name.ns);
            out_ += ':';
        }
        out_ += name.local;
    }

    // Element text and tails: &, < and > escaped, line breaks as the line end.
    void write_text(std::string_view s)
    {
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            std::string_view rep;
            switch (c) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            // Each LF becomes the whole line end, two bytes when the line end is CR LF.
            case '\n': rep = line_end_; break;
            default: continue;
            }
            out_.append(s.data() + run, i - run);
            out_ += rep;
            run = i + 1;
        }
        out_.append(s.data() + run, s.size() - run);
    }

    void write_attr_value(std::string_view s)
    {
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            std::string_view rep;
            switch (s[i]) {
            case '&': rep = "&amp;"; break;
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '"': rep = "&quot;"; break;
            case '\r': rep = "&#13;"; break;
            // Written as character references so that attribute-value normalization in a reader
            // does not turn them into spaces.
            case '\n': rep = "&#10;"; break;
            case '\t': rep = "&#09;"; break;
            default: continue;
            }
            out_.append(s.data() + run, i - run);
            out_ += rep;
            run = i + 1;
        }
        out_.append(s.data() + run, s.size() - run);
    }

    void write_attr(std::string_view name, std::string_view value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        write_attr_value(value);
        out_ += '"';
    }

    // Writes the start tag; true when the element is written as "<name />".
    bool write_start(const XmlElement* e, bool is_root)
    {
        out_ += '<';
        write_name(e->name);
        // Every prefix is declared once on the root, which puts it in scope for all elements
        // below.
        if (is_root) {
            for (const auto& [prefix, uri] : prefixes_.declarations()) {
                write_attr("xmlns:" + prefix, uri);
            }
        }
        for (const XmlAttribute& a : e->attrs) {
            out_ += ' ';
            write_name(a.name);
            out_ += "=\"";
            write_attr_value(a.value);
            out_ += '"';
        }
        const std::string& text = text_of(e);
        // An override with text turns an otherwise empty element into an open and close pair.
        if (text.empty() && e->children.empty()) {
            out_ += " />";
            return true;
        }
        out_ += '>';
        write_text(text);
        return false;
    }

    // Leaves the tail to the caller, which skips it for the root.
    void write_end(const XmlElement* e)
    {
        out_ += "</";
        write_name(e->name);
        out_ += '>';
    }

    // Depth-first with an explicit stack, so any nesting depth is fine.
    void write_tree(const XmlElement* root)
    {
        struct Frame {
            const XmlElement* e;
            std::size_t next_child;
        };
        std::vector<Frame> stack;
        // A self-closing root ends the output; its tail is never written.
        if (write_start(root, true)) return;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            // Taken anew each pass, since a push_back below can move the frames.
            Frame& f = stack.back();
            if (f.next_child == f.e->children.size()) {
                const XmlElement* done = f.e;
                stack.pop_back();
                write_end(done);
                // An empty stack means done was the root, whose tail is not written.
                if (!stack.empty()) write_text(done->tail);
                continue;
            }
            // Advanced before any push, so the parent resumes at its next child once it is back on
            // top.
            const XmlElement* child = f.e->children[f.next_child++];
            if (write_start(child, false)) {
                write_text(child->tail);
            } else {
                stack.push_back({child, 0});
            }
        }
    }

    Prefixes prefixes_;
    // Held by reference: the overrides must outlive the Writer, as they do in serialize_xml.
    const TextOverrides& overrides_;
    std::string_view line_end_;
    std::string out_;
};

} // namespace

std::string serialize_xml(const XmlDocument& doc, const TextOverrides& overrides, std::string_view line_end)
{
    // write moves out_ away, so each Writer serves a single call.
    return Writer(doc, overrides, line_end).write(doc);
}

} // namespace tolvex
