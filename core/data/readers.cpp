// The two data file readers: ship hull files and component definition files.
// A reader never fails and reports nothing; a damaged file gives fewer
// entries or none.

#include "core/data/readers.h"

#include "core/data/comment_names.h"
#include "core/sys/large_pages.h"
#include "core/sys/platform.h"
#include "core/xml/encoding.h"
#include "core/xml/utf8.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace tolvex {

namespace {

// A file's text as the readers see it: in UTF-8, valid (see utf8_text), or
// in the other encoding it was read in; and its parsed document, or nullptr
// when it is not well-formed.
struct ParsedText {
    std::string_view text;
    TextEncoding encoding = TextEncoding::Utf8;
    std::shared_ptr<const XmlDocument> doc;
};

// The text in UTF-8; kept in `storage` when it had to be converted.
std::string_view utf8_of(const ParsedText& parsed, std::string& storage)
{
    if (parsed.encoding == TextEncoding::Utf8)
        return parsed.text;
    storage = to_utf8(parsed.text, parsed.encoding);
    return storage;
}

// A text read into a parser's own buffer, where it starts.
struct InBuffer {
    XmlBufferParser& parser;
    char* data;
};

// Parses a file's bytes: where they are in a parser's buffer (`in_buffer`)
// they are parsed there, unless they are UTF-8 that is not valid as read,
// which is parsed from its decoded form, kept in `decoded`. Text in another
// encoding is decoded by the parser. `problem`, when given, is set to why
// the text gave no document, or to the bytes that were replaced to read it,
// and is cleared otherwise. The document is built into `file`'s.
ParsedText parse_text(std::string_view bytes, const InBuffer* in_buffer, std::string& decoded, std::string* problem,
                      const std::shared_ptr<EntryFile>& file)
{
    std::string error;
    std::string* const error_out = problem ? &error : nullptr;
    const DetectedEncoding detected = detect_encoding(bytes);
    ParsedText out{bytes, detected.encoding, nullptr};
    const std::shared_ptr<XmlDocument> into = EntryFile::document_to_build(file);
    bool replaced = false;
    if (detected.encoding != TextEncoding::Utf8) {
        out.doc = in_buffer ? in_buffer->parser.parse(bytes.size(), error_out, detected.encoding, into)
                            : parse_xml(bytes, error_out, detected.encoding, into);
    } else {
        out.text = utf8_text(bytes, decoded);
        replaced = out.text.data() == decoded.data();
        if (in_buffer && !replaced) {
            // Valid as read; without a byte-order mark it starts the buffer.
            if (out.text.data() != in_buffer->data)
                std::memmove(in_buffer->data, out.text.data(), out.text.size());
            out.text = std::string_view(in_buffer->data, out.text.size());
            out.doc = in_buffer->parser.parse(out.text.size(), error_out, TextEncoding::Utf8, into);
        } else {
            out.doc = parse_xml(out.text, error_out, TextEncoding::Utf8, into);
        }
    }
    if (!problem)
        return out;
    if (!out.doc) {
        *problem = "XML error: " + (error.empty() ? "no root element" : error);
    } else if (replaced) {
        *problem = "bytes that are not UTF-8 were replaced by U+FFFD";
        if (!detected.unknown_name.empty())
            *problem += " (the encoding its declaration names, \"" + detected.unknown_name + "\", is not read)";
    } else {
        problem->clear();
    }
    return out;
}

std::string_view after_last_slash(std::string_view s)
{
    const auto slash = s.rfind('/');
    return slash == std::string_view::npos ? s : s.substr(slash + 1);
}

bool is_ascii(std::string_view s)
{
    for (const unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool differ_ignoring_case(const std::string& a, const std::string& b)
{
    if (!is_ascii(a) || !is_ascii(b))
        return QString::fromStdString(a).toLower() != QString::fromStdString(b).toLower();
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return true;
    return false;
}

// The ship's description: "{role} · {name}" when both are given and differ
// in more than letter case; else the name, the role or the model name.
std::string hull_description(XmlElement hull)
{
    const std::string role = txte(hull.first_child("Role"));
    const std::string name = txte(hull.first_child("Name"));
    if (!name.empty() && !role.empty() && differ_ignoring_case(role, name))
        return role + " \u00B7 " + name;
    if (!name.empty())
        return name;
    if (!role.empty())
        return role;
    return std::string(after_last_slash(txte(hull.first_child("ModelName"))));
}

// First BodyScaling among the descendants of `candidate` (not the candidate
// itself), in document order: the elements that follow it up to the end of
// its subtree.
XmlElement first_body_scaling(const XmlDocument& doc, XmlElement candidate)
{
    for (std::uint32_t i = candidate.ordinal() + 1, end = doc.subtree_end(candidate.ordinal()); i < end; ++i) {
        const XmlElement e = doc.element(i);
        if (e.is("BodyScaling"))
            return e;
    }
    return XmlElement();
}

// X or Y of a BodyScaling: ok with no value when the element is absent; not
// ok when it is present without a decimal number as its text.
struct Coordinate {
    bool ok = true;
    std::optional<double> value;
};

Coordinate read_coordinate(XmlElement elem)
{
    if (!elem)
        return {};
    // Beyond the range of decimal numbers ("1e400") counts as no number.
    std::optional<double> v = parse_decimal_number(trim(elem.text()));
    if (v && !std::isfinite(*v))
        v.reset();
    return {v.has_value(), v};
}

} // namespace

namespace {

// The list that a file's entries, at most `n`, are written into: the one
// `room` gives (emptied), when given and large enough. A new one is made
// with an eighth more room, untouched until used, so that the next file it
// is handed on to still fits when it gives a few entries more. The list
// never moves while it is filled.
template <typename List>
List list_for(const EntryRoom<List>& room, std::size_t n)
{
    List out = room ? room(n) : List();
    out.clear();
    if (out.capacity() < n) {
        out = List();
        out.reserve(n + n / 8);
    }
    use_large_pages_if_large(out);
    return out;
}

HullList hull_entries(const std::shared_ptr<EntryFile>& file, const ParsedText& parsed,
                      const EntryRoom<HullList>& room)
{
    const std::shared_ptr<const XmlDocument>& doc = parsed.doc;
    if (!doc)
        return {};

    std::size_t hulls = 0;  // room for all at once
    for (const XmlElement hull : doc->root().children())
        hulls += hull.is("ShipHull");
    HullList out = list_for(room, hulls);
    for (const XmlElement hull : doc->root().children()) {
        if (!hull.is("ShipHull"))
            continue;
        const XmlElement size = hull.first_child("DisplaySize");
        if (!size)
            continue;
        // No text, another form, or beyond 64 bits: the hull is skipped.
        const std::optional<Whole> original = parse_whole_number(trim(size.text()));
        if (!original)
            continue;

        HullEntry e;
        e.file = file;
        e.label_extra = hull_description(hull);
        e.elem = size;
        e.original = *original;
        out.push_back(std::move(e));
    }
    return out;
}

ComponentList comp_entries(const std::shared_ptr<EntryFile>& file, const ParsedText& parsed,
                           const EntryRoom<ComponentList>& room)
{
    const std::shared_ptr<const XmlDocument>& doc = parsed.doc;
    if (!doc)
        return {};

    // Candidates: the root's ComponentDefinition children, or every child
    // element of the root when it has none of them.
    const XmlElement root = doc->root();
    std::vector<XmlElement> candidates;
    for (const XmlElement child : root.children())
        if (child.is("ComponentDefinition"))
            candidates.push_back(child);
    if (candidates.empty())
        for (const XmlElement child : root.children())
            candidates.push_back(child);

    // Built on first need, with one pass over the text for all ids.
    std::optional<CommentNameIndex> comment_names;
    std::string converted;
    ComponentList out = list_for(room, candidates.size());

    for (const XmlElement candidate : candidates) {
        const XmlElement scaling = first_body_scaling(*doc, candidate);
        if (!scaling)
            continue;
        const XmlElement x_elem = scaling.first_child("X");
        const XmlElement y_elem = scaling.first_child("Y");
        const Coordinate x = read_coordinate(x_elem);
        const Coordinate y = read_coordinate(y_elem);
        if (!x.ok || !y.ok)
            continue;

        // An id element without text gives -1; text that is not a whole
        // number (blanks only, or beyond 64 bits, included) ends the file.
        Whole id = -1;
        if (const XmlElement id_elem = candidate.first_child("ComponentId");
            id_elem && !id_elem.text().empty()) {
            const std::optional<Whole> parsed = parse_whole_number(trim(id_elem.text()));
            if (!parsed)
                break;
            id = *parsed;
        }

        std::string name = txte(candidate.first_child("Name"));
        if (name.empty()) {
            if (!comment_names)
                comment_names.emplace(utf8_of(parsed, converted));
            name = comment_names->lookup(id);
        }
        if (name.empty())
            name = "ID " + number_text(id);

        ComponentEntry e;
        e.file = file;
        e.component_id = id;
        e.component_name = std::move(name);
        e.x_elem = x_elem;
        e.y_elem = y_elem;
        e.x_orig = x.value;
        e.y_orig = y.value;
        out.push_back(std::move(e));
    }
    return out;
}

// A file's text read straight into the parser's buffer and parsed there,
// into the document of `file`, the record made for it once it is read.
// A file too large for the buffer is read into `raw`; text that is not
// valid UTF-8 is parsed from its decoded form in `decoded`.
ParsedText parse_file_text(const std::string& filepath, XmlBufferParser& parser, const ResolvedFolder* folder,
                           std::string& raw, std::string& decoded, std::shared_ptr<EntryFile>& file,
                           std::string* problem)
{
    char* data = nullptr;
    bool in_parser = true;
    const auto room = [&](std::size_t size) {
        data = parser.buffer(size);
        if (!data) {
            in_parser = false;
            raw.resize(size);
            data = raw.data();
        }
        return data;
    };
    std::optional<SourceRead> read = read_source_file(filepath, room, problem, folder);
    if (!read)
        return {};
    file = std::make_shared<EntryFile>(filepath, std::move(read->source));

    const InBuffer in_buffer{parser, data};
    return parse_text(std::string_view(data, read->size), in_parser ? &in_buffer : nullptr, decoded, problem, file);
}

// A reader over a file, its entries told which file they came from and
// written into the list that `room` gives, when given.
template <typename List, typename Entries>
List parse_file(const std::string& filepath, std::string* problem, XmlBufferParser* parser,
                const ResolvedFolder* folder, Entries entries, const EntryRoom<List>& room)
{
    std::optional<XmlBufferParser> own;
    if (!parser)
        parser = &own.emplace();
    // The parser holds the text until the entries are read.
    std::string raw, decoded;
    std::shared_ptr<EntryFile> file;
    const ParsedText parsed = parse_file_text(filepath, *parser, folder, raw, decoded, file, problem);
    if (!parsed.doc)
        return {};
    return entries(file, parsed, room);
}

// A reader that runs out of memory gives no entries, and says why; what it
// had taken is given back.
template <typename List, typename Read>
List unless_out_of_memory(std::string* problem, Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        if (problem)
            *problem = NOT_ENOUGH_MEMORY;
        return {};
    }
}

} // namespace

HullList parse_shiphull_bytes(const std::string& filepath, std::string_view bytes, std::string* problem)
{
    return unless_out_of_memory<HullList>(problem, [&] {
        std::string storage;
        const auto file = std::make_shared<EntryFile>(filepath, std::nullopt);
        const ParsedText parsed = parse_text(bytes, nullptr, storage, problem, file);
        return parsed.doc ? hull_entries(file, parsed, nullptr) : HullList{};
    });
}

ComponentList parse_componentdef_bytes(const std::string& filepath, std::string_view bytes,
                                       std::string* problem)
{
    return unless_out_of_memory<ComponentList>(problem, [&] {
        std::string storage;
        const auto file = std::make_shared<EntryFile>(filepath, std::nullopt);
        const ParsedText parsed = parse_text(bytes, nullptr, storage, problem, file);
        return parsed.doc ? comp_entries(file, parsed, nullptr) : ComponentList{};
    });
}

HullList parse_shiphull_file(const std::string& filepath, std::string* problem, XmlBufferParser* parser,
                             const ResolvedFolder* folder, const EntryRoom<HullList>& room)
{
    return unless_out_of_memory<HullList>(
        problem, [&] { return parse_file<HullList>(filepath, problem, parser, folder, hull_entries, room); });
}

ComponentList parse_componentdef_file(const std::string& filepath, std::string* problem, XmlBufferParser* parser,
                                      const ResolvedFolder* folder, const EntryRoom<ComponentList>& room)
{
    return unless_out_of_memory<ComponentList>(
        problem, [&] { return parse_file<ComponentList>(filepath, problem, parser, folder, comp_entries, room); });
}

} // namespace tolvex
