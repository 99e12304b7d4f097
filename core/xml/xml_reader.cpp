// Builds an XmlDocument from UTF-8 text with expat.

#include "core/xml/xml_tree.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace tolvex {

namespace {

// Separates namespace URI and local name in the names expat reports. No XML
// name or namespace name can contain it.
constexpr char NS_SEP = '\x01';

} // namespace

// Collects expat's events into a document. Texts, attribute lists and child
// lists are gathered as offsets while parsing (the stores still grow) and
// turned into views once the whole text has been read.
class XmlBuilder {
public:
    explicit XmlBuilder(std::size_t text_size) : doc_(std::make_shared<XmlDocument>())
    {
        // Texts never take more room than the document's text unless entities
        // expand; indented files hold roughly one element per 30 characters.
        doc_->chars_.reserve(text_size);
        pending_.reserve(text_size / 32);
    }

    void start(const XML_Char* raw_name, const XML_Char** atts)
    {
        const std::size_t ordinal = doc_->count_;
        if ((ordinal & (XmlDocument::CHUNK - 1)) == 0) {
            doc_->chunks_.push_back(std::make_unique<XmlElement[]>(XmlDocument::CHUNK));
        }
        ++doc_->count_;
        XmlElement& e = doc_->element_mut(ordinal);
        e.ordinal = static_cast<std::uint32_t>(ordinal);
        e.parent = current_;
        e.name = intern(raw_name);
        if (current_) ++pending_[current_->ordinal].child_count;

        Pending& p = pending_.emplace_back();
        p.attr_off = doc_->attr_store_.size();
        for (const XML_Char** a = atts; *a; a += 2) {
            const std::size_t len = std::strlen(a[1]);
            const std::size_t off = doc_->chars_.size();
            doc_->chars_.append(a[1], len);
            // The value's view is set once the character store stops growing.
            doc_->attr_store_.push_back({intern(a[0]), std::string_view(nullptr, 0)});
            value_offsets_.push_back({off, len});
        }
        p.attr_count = doc_->attr_store_.size() - p.attr_off;
        current_ = &e;
        target_ = &p.text;
    }

    void end()
    {
        XmlElement* e = current_;
        current_ = e->parent;
        target_ = current_ ? &pending_[e->ordinal].tail : nullptr;  // nothing is kept after the root
    }

    void text(const XML_Char* s, int len)
    {
        if (!target_) return;
        if (target_->len == 0) target_->off = doc_->chars_.size();
        doc_->chars_.append(s, static_cast<std::size_t>(len));
        target_->len += static_cast<std::size_t>(len);
    }

    std::shared_ptr<const XmlDocument> finish()
    {
        XmlDocument& d = *doc_;
        const char* chars = d.chars_.data();
        for (std::size_t i = 0; i < d.attr_store_.size(); ++i) {
            d.attr_store_[i].value = std::string_view(chars + value_offsets_[i].off, value_offsets_[i].len);
        }
        // Children of each element stand together in one store, in document order.
        d.child_store_.resize(d.count_ > 0 ? d.count_ - 1 : 0);
        std::vector<std::size_t> next(d.count_);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < d.count_; ++i) {
            next[i] = offset;
            offset += pending_[i].child_count;
        }
        for (std::size_t i = 0; i < d.count_; ++i) {
            XmlElement& e = d.element_mut(i);
            const Pending& p = pending_[i];
            e.text = view(p.text);
            e.tail = view(p.tail);
            e.attrs = std::span<const XmlAttribute>(d.attr_store_.data() + p.attr_off, p.attr_count);
            e.children = std::span<XmlElement* const>(d.child_store_.data() + next[i], p.child_count);
            if (e.parent) d.child_store_[next[e.parent->ordinal]++] = &e;
        }
        // After the loop next[i] has moved past element i's children; the
        // spans above were taken before, from the start offsets.
        return std::move(doc_);
    }

    bool has_root() const { return doc_->count_ > 0; }

private:
    struct Range {
        std::size_t off = 0;
        std::size_t len = 0;
    };
    struct Pending {
        Range text, tail;
        std::size_t attr_off = 0, attr_count = 0;
        std::size_t child_count = 0;
    };

    std::string_view view(const Range& r) const
    {
        return r.len ? std::string_view(doc_->chars_.data() + r.off, r.len) : std::string_view();
    }

    // Each distinct raw name is stored once per document.
    XmlName intern(const XML_Char* raw)
    {
        const std::string_view key(raw);
        auto it = names_.find(key);
        if (it != names_.end()) return it->second;
        const std::string& stored = *doc_->names_.emplace_back(std::make_unique<std::string>(key));
        const std::string_view s(stored);
        const auto sep = s.find(NS_SEP);
        XmlName name = sep == std::string_view::npos ? XmlName{std::string_view(), s}
                                                     : XmlName{s.substr(0, sep), s.substr(sep + 1)};
        names_.emplace(s, name);
        return name;
    }

    std::shared_ptr<XmlDocument> doc_;
    std::vector<Pending> pending_;
    std::vector<Range> value_offsets_;
    std::unordered_map<std::string_view, XmlName> names_;
    XmlElement* current_ = nullptr;
    Range* target_ = nullptr;  // where character data goes; null outside the root
};

namespace {

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** atts)
{
    static_cast<XmlBuilder*>(user)->start(name, atts);
}

void XMLCALL on_end(void* user, const XML_Char*)
{
    static_cast<XmlBuilder*>(user)->end();
}

void XMLCALL on_text(void* user, const XML_Char* s, int len)
{
    static_cast<XmlBuilder*>(user)->text(s, len);
}

// Refuses every external entity and external DTD subset: nothing is ever loaded.
int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*)
{
    return XML_STATUS_ERROR;
}

} // namespace

std::shared_ptr<const XmlDocument> parse_xml(std::string_view utf8, std::string* error)
{
    // The encoding is forced to UTF-8, so the document's own declaration is ignored.
    XML_Parser parser = XML_ParserCreateNS("UTF-8", NS_SEP);
    if (!parser) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    XmlBuilder builder(utf8.size());
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser, on_external_entity);

    bool ok = true;
    const char* data = utf8.data();
    std::size_t left = utf8.size();
    constexpr std::size_t CHUNK = std::size_t{1} << 30;  // expat takes int lengths
    do {
        const std::size_t n = left < CHUNK ? left : CHUNK;
        left -= n;
        if (XML_Parse(parser, data, static_cast<int>(n), left == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        data += n;
    } while (left > 0);

    if (ok && !builder.has_root()) ok = false;
    if (!ok && error) {
        *error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                 std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
    }
    XML_ParserFree(parser);
    return ok ? builder.finish() : nullptr;
}

} // namespace tolvex
