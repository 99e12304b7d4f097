// Builds an XmlDocument from UTF-8 text with expat.

#include "data/xml_tree.h"

#include <expat.h>

#include <climits>
#include <string>

namespace tolvex {

namespace {

// Separates namespace URI and local name in the names expat reports. No XML
// name or namespace name can contain it.
constexpr char NS_SEP = '\x01';

XmlName split_name(const XML_Char* raw)
{
    std::string_view s(raw);
    auto pos = s.find(NS_SEP);
    if (pos == std::string_view::npos) return {std::string(), std::string(s)};
    return {std::string(s.substr(0, pos)), std::string(s.substr(pos + 1))};
}

struct Builder {
    std::shared_ptr<XmlDocument> doc = std::make_shared<XmlDocument>();
    XmlElement* current = nullptr;
    std::string* text_target = nullptr;  // where character data goes; null outside the root
};

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** atts)
{
    auto* b = static_cast<Builder*>(user);
    XmlElement* e = b->doc->add_element(b->current);
    e->name = split_name(name);
    for (const XML_Char** a = atts; *a; a += 2) {
        e->attrs.push_back({split_name(a[0]), std::string(a[1])});
    }
    b->current = e;
    b->text_target = &e->text;
}

void XMLCALL on_end(void* user, const XML_Char*)
{
    auto* b = static_cast<Builder*>(user);
    XmlElement* e = b->current;
    b->current = e->parent;
    b->text_target = e->parent ? &e->tail : nullptr;
}

void XMLCALL on_text(void* user, const XML_Char* s, int len)
{
    auto* b = static_cast<Builder*>(user);
    if (b->text_target) b->text_target->append(s, static_cast<std::size_t>(len));
}

// Refuses every external entity and external DTD subset: nothing is ever loaded.
int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*)
{
    return XML_STATUS_ERROR;
}

} // namespace

std::shared_ptr<XmlDocument> parse_xml(std::string_view utf8, std::string* error)
{
    // The encoding is forced to UTF-8, so the document's own declaration is ignored.
    XML_Parser parser = XML_ParserCreateNS("UTF-8", NS_SEP);
    if (!parser) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    Builder builder;
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser, on_external_entity);

    bool ok = true;
    const char* data = utf8.data();
    std::size_t left = utf8.size();
    constexpr std::size_t CHUNK = 1 << 30;  // expat takes int lengths
    do {
        std::size_t n = left < CHUNK ? left : CHUNK;
        left -= n;
        if (XML_Parse(parser, data, static_cast<int>(n), left == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        data += n;
    } while (left > 0);

    if (ok && !builder.doc->root()) ok = false;
    if (!ok && error) {
        *error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return ok ? builder.doc : nullptr;
}

} // namespace tolvex
