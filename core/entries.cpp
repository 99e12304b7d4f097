// The two data file readers: ship hull files and component definition files.
// A reader never fails and reports nothing; a damaged file gives fewer
// entries or none.

#include "core/entries.h"

#include "core/comment_names.h"
#include "core/xml/utf8.h"

#include <QString>

#include <cmath>
#include <optional>

namespace tolvex {

namespace {

// The parsed document of a file's text, or nullptr (with the parser's
// message in `problem` when it is given) when the text is not well-formed.
std::shared_ptr<const XmlDocument> parse_document(std::string_view decoded, std::string* problem)
{
    std::string error;
    std::shared_ptr<const XmlDocument> doc = parse_xml(decoded, problem ? &error : nullptr);
    if (doc && !doc->root())
        doc.reset();
    if (problem)
        *problem = doc ? std::string() : "XML error: " + (error.empty() ? "no root element" : error);
    return doc;
}

std::string_view after_last_slash(std::string_view s)
{
    const auto slash = s.rfind('/');
    return slash == std::string_view::npos ? s : s.substr(slash + 1);
}

bool differ_ignoring_case(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).toLower() != QString::fromStdString(b).toLower();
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

const char* status_name(EntryStatus s)
{
    switch (s) {
    case EntryStatus::New:
        return "new";
    case EntryStatus::Normal:
        return "normal";
    case EntryStatus::Conflict:
        return "conflict";
    }
    return "new";
}

std::string shorten_filename(std::string_view fname)
{
    constexpr std::string_view from = "ComponentDefinitions_";
    constexpr std::string_view to = "Comp.Def._";
    std::string out;
    out.reserve(fname.size());
    std::size_t pos = 0;
    for (std::size_t hit = fname.find(from); hit != std::string_view::npos;
         hit = fname.find(from, pos)) {
        out.append(fname.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(fname.substr(pos));
    return out;
}

std::string txte(XmlElement elem)
{
    return elem ? std::string(trim(elem.text())) : std::string();
}

std::string base_name(std::string_view path)
{
#ifdef Q_OS_WIN
    const auto sep = path.find_last_of("/\\");
#else
    const auto sep = path.rfind('/');
#endif
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

HullList parse_shiphull_bytes(const std::string& filepath, std::string_view bytes,
                              std::string* problem)
{
    HullList out;
    std::string storage;
    const std::string_view decoded = utf8_text(bytes, storage);
    // nullptr when the text is not well-formed
    std::shared_ptr<const XmlDocument> doc = parse_document(decoded, problem);
    if (!doc)
        return out;

    const std::string filename = base_name(filepath);
    const std::string short_name = shorten_filename(filename);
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
        e.filepath = filepath;
        e.filename = filename;
        e.label_extra = hull_description(hull);
        e.label = short_name + " / " + e.label_extra;
        e.elem = size;
        e.tree = doc;
        e.original = *original;
        out.push_back(std::move(e));
    }
    return out;
}

ComponentList parse_componentdef_bytes(const std::string& filepath, std::string_view bytes,
                                       std::string* problem)
{
    ComponentList out;
    std::string storage;
    const std::string_view decoded = utf8_text(bytes, storage);
    // nullptr when the text is not well-formed
    std::shared_ptr<const XmlDocument> doc = parse_document(decoded, problem);
    if (!doc)
        return out;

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

    const std::string filename = base_name(filepath);
    const std::string short_name = shorten_filename(filename);
    // Built on first need, with one pass over the text for all ids.
    std::optional<CommentNameIndex> comment_names;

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
                comment_names.emplace(decoded);
            name = comment_names->lookup(id);
        }
        if (name.empty())
            name = "ID " + number_text(id);

        ComponentEntry e;
        e.filepath = filepath;
        e.filename = filename;
        e.component_id = id;
        e.component_name = std::move(name);
        e.label = short_name + " / " + e.component_name;
        e.x_elem = x_elem;
        e.y_elem = y_elem;
        e.tree = doc;
        e.x_orig = x.value;
        e.y_orig = y.value;
        out.push_back(std::move(e));
    }
    return out;
}

namespace {

// A reader over the file's bytes, its entries told which file they came from.
template <typename List, typename Parse>
List parse_file(const std::string& filepath, std::string* problem, Parse parse)
{
    std::optional<SourceBytes> read = read_source_file(filepath, problem);
    if (!read)
        return {};
    List out = parse(filepath, std::string_view(read->bytes.constData(), read->bytes.size()), problem);
    for (auto& e : out)
        e.source = read->source;
    return out;
}

} // namespace

HullList parse_shiphull_file(const std::string& filepath, std::string* problem)
{
    return parse_file<HullList>(filepath, problem, parse_shiphull_bytes);
}

ComponentList parse_componentdef_file(const std::string& filepath, std::string* problem)
{
    return parse_file<ComponentList>(filepath, problem, parse_componentdef_bytes);
}

} // namespace tolvex
