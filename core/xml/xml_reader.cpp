// Builds an XmlDocument with expat from text in UTF-8 or in one of the other
// encodings a data file may be read in (core/xml/encoding.h).

#include "core/xml/xml_tree.h"

#include "core/sys/large_pages.h"
#include "core/xml/encoding.h"
#include "core/xml/entity_nesting.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace tolvex {

namespace {

// Separates namespace URI and local name in the names expat reports. No XML
// name or namespace name can contain it.
constexpr char NS_SEP = '\x01';

// Why the builder stopped the parser.
constexpr const char* TOO_LARGE = "document too large";
constexpr const char* NESTED_TOO_DEEP = "entity references nested deeper than 64 levels";
constexpr const char* TOO_MANY_DECLARATIONS = "more than 10,000 attribute declarations";
constexpr const char* OUT_OF_MEMORY = "not enough memory";
static_assert(EntityNesting::MAX_DEPTH == 64);

// Attribute declarations a document may make: the XML library checks each
// one against all earlier ones of its element, so that their number counts
// twice over.
constexpr int MAX_ATTRIBUTE_DECLARATIONS = 10'000;

} // namespace

// The name table of the documents that one parser reads, and how to find a
// name in it. Most names are found in a small cache in front of the map.
class XmlNameIndex {
public:
    // Names of at most this many numbers; the names that follow end the parse.
    static constexpr std::size_t MAX_NAMES = std::size_t{1} << 31;
    // A table that holds this many names is not given to another document:
    // the names of one document keep their small numbers.
    static constexpr std::size_t NAMES_SHARED = 4096;

    const std::shared_ptr<XmlNameTable>& table() const { return table_; }
    // Starts a new table when the last one holds many names.
    void begin_document()
    {
        if (table_ && table_->size() < NAMES_SHARED) return;
        table_ = std::make_shared<XmlNameTable>();
        ids_.clear();
        cache_ = {};
    }
    struct Found {
        std::uint32_t number;
        bool namespaced;
    };
    // The number of a raw name as expat reports it, stored when it is new;
    // nothing when the table is full.
    std::optional<Found> find(std::string_view key)
    {
        const auto* k = reinterpret_cast<const unsigned char*>(key.data());
        const std::size_t mix = key.empty() ? 0 : key.size() * 0x9E37u ^ k[0] * 0x3Bu ^ k[key.size() - 1] * 0x1F1u ^
                                                  k[key.size() / 2] * 0x2Du;
        CacheSlot& slot = cache_[(mix ^ mix >> 8) % cache_.size()];
        if (slot.name == key && slot.name.data()) return slot.found;
        auto it = ids_.find(key);
        if (it == ids_.end()) {
            if (table_->size() >= MAX_NAMES - 1) return std::nullopt;
            const std::uint32_t number = table_->add(key, NS_SEP);
            it = ids_.emplace(table_->raw(number), number).first;
        }
        const Found found{it->second, !(*table_)[it->second].ns.empty()};
        slot = {it->first, found};
        return found;
    }

private:
    struct CacheSlot {
        std::string_view name;
        Found found{};
    };

    std::shared_ptr<XmlNameTable> table_;
    std::unordered_map<std::string_view, std::uint32_t> ids_;  // keys: the table's own texts
    std::array<CacheSlot, 256> cache_{};
};

// The texts of a document as they are written: grown by realloc, so that
// a small one is cut to its size in place and a large one is moved without
// a copy; handed to the document at the end.
class XmlTextStore {
public:
    XmlTextStore() = default;
    XmlTextStore(const XmlTextStore&) = delete;
    XmlTextStore& operator=(const XmlTextStore&) = delete;
    ~XmlTextStore() { std::free(data_); }

    std::size_t size() const { return size_; }
    char* data() { return data_; }
    void reserve(std::size_t bytes)
    {
        if (bytes > capacity_) regrow(bytes);
    }
    void append(const char* s, std::size_t n)
    {
        if (n > capacity_ - size_) regrow(std::max({size_ + n, 2 * capacity_, MIN_CAPACITY}));
        std::memcpy(data_ + size_, s, n);
        size_ += n;
    }
    void push_back(char c) { append(&c, 1); }
    // Makes room for `n` zero bytes at `at`, moving what stands there back.
    void insert_zeros(std::size_t at, std::size_t n)
    {
        if (n > capacity_ - size_) regrow(std::max({size_ + n, 2 * capacity_, MIN_CAPACITY}));
        std::memmove(data_ + at + n, data_ + at, size_ - at);
        std::memset(data_ + at, 0, n);
        size_ += n;
    }
    // The texts, cut to their size unless `keep_room`; the store is empty then.
    char* release(bool keep_room)
    {
        if (!keep_room && size_ < capacity_)
            if (void* smaller = std::realloc(data_, std::max<std::size_t>(size_, 1))) data_ = static_cast<char*>(smaller);
        char* out = data_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

private:
    static constexpr std::size_t MIN_CAPACITY = 64;
    void regrow(std::size_t capacity)
    {
        void* bigger = std::realloc(data_, capacity);
        if (!bigger) throw std::bad_alloc();
        data_ = static_cast<char*>(bigger);
        capacity_ = capacity;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Collects expat's events into a document. Every record is complete when it
// is written, apart from the subtree end, set at the element's end tag, and
// the text that is still arriving.
class XmlBuilder {
public:
    // `into`: an empty document to build into; a new one when null.
    XmlBuilder(XML_Parser parser, std::size_t text_size, XmlNameIndex& names, std::shared_ptr<XmlDocument> into)
        : parser_(parser), doc_(into ? std::move(into) : std::make_shared<XmlDocument>()), names_(names)
    {
        names.begin_document();
        doc_->names_ = names.table();
        // Texts with their lengths hardly ever take more room than the
        // document's text; only the part written is ever touched. A small
        // text's store grows as it is written, and is cut to its size at
        // the end.
        if (text_size >= SMALL_TEXT) {
            chars_.reserve(text_size + 1);
            use_large_pages_if_large(chars_.data(), text_size + 1);
        }
        chars_.push_back('\0');  // the empty text
        // Element records start with room in proportion to the text: data
        // files hold about one element in every 20 to 30 bytes.
        doc_->nodes_.set_first_block(text_size / BYTES_PER_FIRST_RECORD);
        doc_->source_size_ = text_size;
    }

    void start(const XML_Char* raw_name, const XML_Char** atts)
    {
        if (stopped_) return;
        end_text();
        XmlDocument& d = *doc_;
        if (d.count_ == UINT32_MAX) return stop(TOO_LARGE);
        const std::uint32_t ordinal = d.count_++;
        XmlDocument::Node& n = d.nodes_.push();
        const std::uint32_t name = intern(raw_name);
        n.head = name;  // the subtree's size is set at the end tag
        if (name >= XmlDocument::FAR_NAME) {
            n.head = XmlDocument::FAR_NAME;
            d.rare().far_lists().names.push_back({ordinal, name});
        }
        n.text = 0;
        n.tail = 0;
        // Only the attributes that the file writes: those that its document
        // type declaration adds as defaults (listed after them) stay out, as
        // the declaration itself does, so a copy holds the attributes of its
        // source and no more.
        const XML_Char** const end = atts + XML_GetSpecifiedAttributeCount(parser_);
        if (atts != end) {
            n.head |= XmlDocument::HAS_ATTRS;
            XmlDocument::Rare& rare = d.rare();
            rare.attr_starts.push() = {ordinal, static_cast<std::uint32_t>(rare.attrs.size())};
        }
        for (const XML_Char** a = atts; a != end; a += 2) {
            XmlDocument::Attr& attr = d.rare_->attrs.push();
            attr.name = intern(a[0]);
            attr.value = 0;
            target_ = &attr.value;
            text(a[1], static_cast<int>(std::strlen(a[1])));
            end_text();
        }
        open_.push_back(ordinal);
        if (open_.size() > deepest_) deepest_ = open_.size();
        target_ = &n.text;
    }

    void end()
    {
        if (stopped_) return;
        end_text();
        const std::uint32_t ordinal = open_.back();
        open_.pop_back();
        XmlDocument::Node& n = doc_->nodes_[ordinal];
        const std::uint32_t span = doc_->count_ - ordinal;
        if (span < XmlDocument::FAR_SPAN) {
            n.head |= span << XmlDocument::SPAN_SHIFT;
        } else {
            n.head |= XmlDocument::FAR_SPAN << XmlDocument::SPAN_SHIFT;
            doc_->rare().far_lists().ends.push_back({ordinal, doc_->count_});  // sorted when finished
        }
        if (!open_.empty()) target_ = &n.tail;  // nothing is kept after the root
    }

    // Texts cut by comments, entities or line breaks arrive in pieces. While
    // a text is white space only, it is gathered aside (most such texts are
    // stored already); else each piece lands in the store behind the
    // previous one, since nothing else is written there before the text ends.
    void text(const XML_Char* s, int n)
    {
        if (!target_ || stopped_ || n <= 0) return;
        const auto len = static_cast<std::size_t>(n);
        if (!in_store_) {
            if (blank_len_ + len <= blank_.size() && is_blank(std::string_view(s, len))) {
                std::memcpy(blank_.data() + blank_len_, s, len);
                blank_len_ += len;
                return;
            }
            if (!begin_in_store()) return;
        }
        if (!room_for(len)) return;
        chars_.append(s, len);
        len_ += len;
    }

    // A general entity of the document type declaration (external ones have
    // no text).
    void entity(const XML_Char* name, bool parameter, const XML_Char* text, int len)
    {
        if (stopped_ || parameter || !text) return;
        if (!nesting_.declare(name, std::string_view(text, static_cast<std::size_t>(len)))) stop(NESTED_TOO_DEEP);
    }

    void attribute_declared()
    {
        if (!stopped_ && ++attribute_declarations_ > MAX_ATTRIBUTE_DECLARATIONS) stop(TOO_MANY_DECLARATIONS);
    }

    std::shared_ptr<const XmlDocument> finish()
    {
        XmlDocument& d = *doc_;
        const bool far = d.rare_ && d.rare_->far;
        if (far) {
            // End tags come after the ends of the subtrees within: the
            // outer elements were listed last.
            std::vector<XmlDocument::Far>& ends = d.rare_->far->ends;
            std::sort(ends.begin(), ends.end(),
                      [](const XmlDocument::Far& a, const XmlDocument::Far& b) { return a.element < b.element; });
        }
        if (!far && is_small()) {
            pack();
        } else {
            if (d.rare_) {
                d.rare_->attrs.trim();
                d.rare_->attr_starts.trim();
            }
            d.nodes_.trim();
            d.chars_ = chars_.release(chars_.size() >= SMALL_TEXT);
        }
        return std::move(doc_);
    }

    bool has_root() const { return doc_->count_ > 0; }
    // Why the parser was stopped; null when it was not.
    const char* stop_reason() const { return stop_reason_; }
    // Memory ran out while the document was built.
    void out_of_memory() { stop(OUT_OF_MEMORY); }
    // The most elements that were open at once.
    std::size_t deepest() const { return deepest_; }

private:
    static constexpr std::size_t MAX_LENGTH_BYTES = 5;  // enough for 32 bits
    static constexpr std::size_t BYTES_PER_FIRST_RECORD = 32;
    static constexpr std::size_t SMALL_TEXT = std::size_t{64} << 10;

    // Whether the document's parts come to a few pages at most.
    bool is_small() const
    {
        const XmlDocument& d = *doc_;
        const std::size_t attrs = d.rare_ ? d.rare_->attrs.size() + d.rare_->attr_starts.size() : 0;
        return chars_.size() < SMALL_TEXT && d.nodes_.size() < SMALL_TEXT / sizeof(XmlDocument::Node) &&
               attrs < SMALL_TEXT / sizeof(XmlDocument::Attr);
    }

    // A small document is laid into one block, its parts one after the
    // other: a folder may hold thousands of them, and a block for each part
    // would cost more in what the blocks leave unused and in the memory
    // allocator's own records than the parts themselves.
    void pack()
    {
        XmlDocument& d = *doc_;
        using Rare = XmlDocument::Rare;
        Rare* const built = d.rare_;
        const std::size_t nodes = d.nodes_.size();
        const std::size_t attrs = built ? built->attrs.size() : 0;
        const std::size_t starts = built ? built->attr_starts.size() : 0;
        const std::size_t rare_bytes = built ? sizeof(Rare) : 0;
        static_assert(sizeof(Rare) % alignof(XmlDocument::Node) == 0);
        static_assert(alignof(XmlDocument::Attr) <= alignof(XmlDocument::Node));
        static_assert(alignof(XmlDocument::AttrStart) <= alignof(XmlDocument::Node));
        const std::size_t bytes = rare_bytes + nodes * sizeof(XmlDocument::Node) + attrs * sizeof(XmlDocument::Attr) +
                                  starts * sizeof(XmlDocument::AttrStart) + chars_.size();
        char* const block = static_cast<char*>(std::malloc(bytes));
        if (!block) throw std::bad_alloc();
        char* at = block;
        // Each part is copied and read from its place in the block.
        const auto move_records = [&at](auto& records, auto& into, std::size_t count) {
            using T = std::remove_reference_t<decltype(records[0])>;
            auto* place = reinterpret_cast<T*>(at);
            records.copy_to(place);
            into.refer_to(place, count);
            at += count * sizeof(T);
        };
        Rare* const rare = built ? new (at) Rare() : nullptr;
        at += rare_bytes;
        move_records(d.nodes_, d.nodes_, nodes);
        if (built) {
            move_records(built->attrs, rare->attrs, attrs);
            move_records(built->attr_starts, rare->attr_starts, starts);
            delete built;  // no far lists: a small document has none
            d.rare_ = rare;
        }
        std::memcpy(at, chars_.data(), chars_.size());
        d.chars_ = at;
        d.packed_ = true;
    }

    static bool is_blank(std::string_view s)
    {
        for (const char c : s)
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return false;
        return true;
    }

    // False (and the parser stopped) when the store would outgrow 32-bit positions.
    bool room_for(std::size_t len)
    {
        if (len + MAX_LENGTH_BYTES <= UINT32_MAX - chars_.size()) return true;
        stop(TOO_LARGE);
        return false;
    }

    // The text goes on in the store, after room for a length below 128 and
    // what was gathered aside.
    bool begin_in_store()
    {
        if (!room_for(blank_len_)) return false;
        off_ = chars_.size();
        chars_.push_back('\0');
        chars_.append(blank_.data(), blank_len_);
        len_ = blank_len_;
        blank_len_ = 0;
        in_store_ = true;
        return true;
    }

    // Writes the length of the text that has ended before its characters.
    // A white-space text is stored once per document: the same indentation
    // stands before most elements.
    void end_text()
    {
        if (!target_) return;
        std::uint32_t& ref = *target_;
        target_ = nullptr;
        std::uint32_t* shared = nullptr;
        if (!in_store_) {
            if (blank_len_ == 0) return;
            shared = shared_slot(std::string_view(blank_.data(), blank_len_));
            if (*shared) {
                ref = *shared;
                blank_len_ = 0;
                return;
            }
            if (!begin_in_store()) return;
        }
        in_store_ = false;
        const std::size_t len = len_;
        len_ = 0;
        unsigned char prefix[MAX_LENGTH_BYTES];
        std::size_t k = 0;
        for (std::size_t v = len;; v >>= 7) {
            prefix[k++] = static_cast<unsigned char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            if (v <= 0x7F) break;
        }
        if (k > 1) chars_.insert_zeros(off_ + 1, k - 1);
        std::memcpy(chars_.data() + off_, prefix, k);
        ref = static_cast<std::uint32_t>(off_);
        if (shared) *shared = ref;
    }

    // Where the position of this white-space text is kept once it is
    // stored (0 until then).
    std::uint32_t* shared_slot(std::string_view s)
    {
        // A line break and blanks, or a line break and tabs.
        const char indent = s.size() > 1 ? s[1] : ' ';
        bool indentation = s[0] == '\n' && (indent == ' ' || indent == '\t');
        for (std::size_t i = 2; indentation && i < s.size(); ++i)
            indentation = s[i] == indent;
        if (indentation && s.size() <= indentation_.size())
            return &(indent == ' ' ? indentation_ : tab_indentation_)[s.size() - 1];
        const auto it = shared_.find(s);
        return it != shared_.end() ? &it->second : &shared_.emplace(std::string(s), 0).first->second;
    }

    void stop(const char* reason)
    {
        stopped_ = true;
        stop_reason_ = reason;
        XML_StopParser(parser_, XML_FALSE);
    }

    // The number of a name in the document's name table.
    std::uint32_t intern(const XML_Char* raw)
    {
        const std::optional<XmlNameIndex::Found> found = names_.find(raw);
        if (!found) {
            stop(TOO_LARGE);
            return 0;
        }
        doc_->namespaced_ |= found->namespaced;
        return found->number;
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    XML_Parser parser_;
    std::shared_ptr<XmlDocument> doc_;
    XmlTextStore chars_;  // the document's texts until it is finished
    XmlNameIndex& names_;
    std::vector<std::uint32_t> open_;  // elements whose end tag is still to come
    std::size_t deepest_ = 0;
    std::uint32_t* target_ = nullptr;  // the text that character data goes to; null outside the root
    std::array<char, 256> blank_;      // the text so far while it is white space only
    std::size_t blank_len_ = 0;
    bool in_store_ = false;            // the text is being written to the store
    std::size_t off_ = 0;              // where it starts there
    std::size_t len_ = 0;              // its length so far
    bool stopped_ = false;
    const char* stop_reason_ = nullptr;
    EntityNesting nesting_;
    int attribute_declarations_ = 0;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> shared_;
    std::array<std::uint32_t, 128> indentation_{};      // line break and blanks, by length
    std::array<std::uint32_t, 128> tab_indentation_{};  // line break and tabs, by length
};

namespace {

// Runs a step of the builder; memory that runs out stops the parser (no
// exception may pass through expat), and the parse then throws.
template <typename Step>
void guarded(void* user, Step step)
{
    auto& builder = *static_cast<XmlBuilder*>(user);
    try {
        step(builder);
    } catch (const std::bad_alloc&) {
        builder.out_of_memory();
    }
}

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** atts)
{
    guarded(user, [&](XmlBuilder& b) { b.start(name, atts); });
}

void XMLCALL on_end(void* user, const XML_Char*)
{
    guarded(user, [](XmlBuilder& b) { b.end(); });
}

void XMLCALL on_text(void* user, const XML_Char* s, int len)
{
    guarded(user, [&](XmlBuilder& b) { b.text(s, len); });
}

void XMLCALL on_entity(void* user, const XML_Char* name, int parameter, const XML_Char* text, int len,
                       const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    guarded(user, [&](XmlBuilder& b) { b.entity(name, parameter != 0, text, len); });
}

void XMLCALL on_attribute_declaration(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                                      const XML_Char*, int)
{
    static_cast<XmlBuilder*>(user)->attribute_declared();
}

// windows-1252, which expat does not know itself: one code point per byte.
// Any other name expat does not know is refused (the text is then not read).
int XMLCALL on_unknown_encoding(void*, const XML_Char* name, XML_Encoding* info)
{
    if (std::strcmp(name, encoding_name(TextEncoding::Windows1252)) != 0)
        return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = single_byte_code_point(TextEncoding::Windows1252, static_cast<unsigned char>(byte));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Refuses every external entity and external DTD subset: nothing is ever loaded.
int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*)
{
    return XML_STATUS_ERROR;
}

} // namespace

namespace {

void set_handlers(XML_Parser parser)
{
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser, on_external_entity);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetAttlistDeclHandler(parser, on_attribute_declaration);
    XML_SetUnknownEncodingHandler(parser, on_unknown_encoding, nullptr);
}

// The parser's memory. Its text buffer, made in powers of two, starts at a
// large page when it is that large: a text read into it from its start then
// fills whole large pages (see XmlBufferParser::buffer).
void* parser_malloc(std::size_t bytes)
{
    return bytes >= LARGE_PAGE ? allocate_at_large_page(bytes) : std::malloc(bytes);
}
void* parser_realloc(void* block, std::size_t bytes)
{
    return std::realloc(block, bytes);
}
void parser_free(void* block)
{
    std::free(block);
}
const XML_Memory_Handling_Suite PARSER_MEMORY{parser_malloc, parser_realloc, parser_free};

// The encoding is the one given, whatever the document's own declaration says.
XML_Parser create_parser(TextEncoding encoding = TextEncoding::Utf8)
{
    constexpr XML_Char separator[] = {NS_SEP, '\0'};
    XML_Parser parser = XML_ParserCreate_MM(encoding_name(encoding), &PARSER_MEMORY, separator);
    if (parser) set_handlers(parser);
    return parser;
}

// The document once the whole text is parsed (`ok`: without an error), or
// nullptr with the parser's message. Throws std::bad_alloc when the parse
// failed for want of memory, in the builder or in expat.
std::shared_ptr<const XmlDocument> result(XML_Parser parser, XmlBuilder& builder, bool ok, std::string* error)
{
    if (!ok && (builder.stop_reason() == OUT_OF_MEMORY || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY))
        throw std::bad_alloc();
    if (ok && !builder.has_root()) ok = false;
    const char* reason = builder.stop_reason();
    if (!ok && error && reason == TOO_LARGE) {
        *error = reason;
    } else if (!ok && error) {
        *error = std::string(reason ? reason : XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                 std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
    }
    return ok ? builder.finish() : nullptr;
}

struct FreeParser {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Where the first UTF-16 high surrogate stands that a code unit other than
// a low surrogate follows; npos when there is none, or the text is not
// UTF-16. Older versions of expat read such a unit with the next as one
// character beyond the first plane; newer ones refuse the text there.
std::size_t unpaired_high_surrogate(std::string_view text, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be) return std::string_view::npos;
    const std::size_t high_byte = encoding == TextEncoding::Utf16Be ? 0 : 1;
    const auto lead = [&](std::size_t unit) { return static_cast<unsigned char>(text[unit + high_byte]) & 0xFC; };
    for (std::size_t at = 0; at + 4 <= text.size(); at += 2) {
        if (lead(at) != 0xD8) continue;
        if (lead(at + 2) != 0xDC) return at;
        at += 2;
    }
    return std::string_view::npos;
}

// Makes the unit at `at` a low surrogate on its own, which every version of
// expat refuses at that place with the same message ("not well-formed
// (invalid token)"): so a broken pair reads alike everywhere.
void make_lone_low_surrogate(char* text, std::size_t at, TextEncoding encoding)
{
    const std::size_t high_byte = encoding == TextEncoding::Utf16Be ? 0 : 1;
    text[at + high_byte] = '\xDC';
    text[at + 1 - high_byte] = '\0';
}

} // namespace

std::shared_ptr<const XmlDocument> parse_xml(std::string_view text, std::string* error, TextEncoding encoding,
                                             std::shared_ptr<XmlDocument> into)
{
    std::string mended;
    if (const std::size_t at = unpaired_high_surrogate(text, encoding); at != std::string_view::npos) {
        mended.assign(text);
        make_lone_low_surrogate(mended.data(), at, encoding);
        text = mended;
    }
    const std::unique_ptr<XML_ParserStruct, FreeParser> owned(create_parser(encoding));
    XML_Parser parser = owned.get();
    if (!parser) throw std::bad_alloc();
    XmlNameIndex names;
    XmlBuilder builder(parser, text.size(), names, std::move(into));
    XML_SetUserData(parser, &builder);

    bool ok = true;
    const char* data = text.data();
    std::size_t left = text.size();
    // Expat takes int lengths, and keeps what it has not parsed of one piece
    // in front of the next in its own buffer: pieces far below 1 GiB keep
    // that buffer below the int bound, whatever the size of the text.
    constexpr std::size_t CHUNK = std::size_t{64} << 20;
    do {
        const std::size_t n = left < CHUNK ? left : CHUNK;
        left -= n;
        if (XML_Parse(parser, data, static_cast<int>(n), left == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        data += n;
    } while (left > 0);
    return result(parser, builder, ok, error);
}

namespace {

// A parser is reset and reused for the next text only while what it kept of
// the last one is small: expat keeps the record of every element level it
// has seen, and after some hundred thousand levels a reset parser fails the
// next text. Data files nest a few levels; their texts are a few megabytes.
constexpr std::size_t MAX_REUSED_DEPTH = 1000;
constexpr std::size_t MAX_REUSED_BUFFER = std::size_t{64} << 20;

} // namespace

namespace {

// A random salt for the hash tables of a parser that reads text after text:
// a reset parser forgets its salt, and would draw a new one from the system
// for each text. 0 when no random source is at hand: the parser then draws
// its own, as a new one does.
unsigned long random_salt()
{
    try {
        std::random_device source;
        const auto high = static_cast<unsigned long long>(source());
        return static_cast<unsigned long>(high << 32 ^ source());
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

XmlBufferParser::XmlBufferParser() : parser_(create_parser()), salt_(random_salt()) {}

XmlBufferParser::~XmlBufferParser()
{
    if (parser_) XML_ParserFree(static_cast<XML_Parser>(parser_));
}

void XmlBufferParser::expect(std::size_t largest)
{
    expected_ = largest <= MAX_REUSED_BUFFER ? largest : 0;
}

char* XmlBufferParser::buffer(std::size_t size)
{
    if (size >= static_cast<std::size_t>(INT_MAX)) return nullptr;
    if (used_) {
        // A reset parser keeps its buffer, but nothing else. One that failed,
        // or that grew too much, is replaced, so that every text reads as if
        // it were the first.
        const auto old = static_cast<XML_Parser>(parser_);
        if (reusable_ && XML_ParserReset(old, "UTF-8")) {
            set_handlers(old);
        } else {
            XML_ParserFree(old);
            parser_ = create_parser();
        }
        used_ = false;
    }
    const auto parser = static_cast<XML_Parser>(parser_);
    if (!parser) return nullptr;
    XML_SetHashSalt(parser, salt_);  // the parser's own, kept from text to text
    // Never asked for nothing: expat may have no buffer yet to point to.
    const std::size_t asked = std::max(size, expected_);
    auto* room = static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(asked) + 1));
    text_ = room;
    if (!room) {
        // Not asked again: the next text gets a new parser.
        used_ = true;
        reusable_ = false;
    } else if (size >= LARGE_PAGE) {
        // A text fills the buffer from its start: a large page takes one
        // first touch where 512 small ones take 512. Advised up to the
        // room asked, so that a larger text after this one finds large
        // pages, not a page half in small ones; what the last large page
        // touched leaves unused (less than one per parser) is kept until a
        // larger text fills it. A parser that reads only small texts keeps
        // to small pages.
        use_large_pages(room, asked);
    }
    return room;
}

std::shared_ptr<const XmlDocument> XmlBufferParser::parse(std::size_t size, std::string* error,
                                                          TextEncoding encoding, std::shared_ptr<XmlDocument> into)
{
    const auto parser = static_cast<XML_Parser>(parser_);
    if (!parser) throw std::bad_alloc();
    used_ = true;
    if (const std::size_t at = text_ ? unpaired_high_surrogate(std::string_view(text_, size), encoding)
                                     : std::string_view::npos;
        at != std::string_view::npos)
        make_lone_low_surrogate(text_, at, encoding);
    reusable_ = false;  // until the text is parsed
    // Set anew for each text: a reset parser reads UTF-8. Setting it fails
    // only when the name cannot be copied.
    if (encoding != TextEncoding::Utf8 && XML_SetEncoding(parser, encoding_name(encoding)) != XML_STATUS_OK)
        throw std::bad_alloc();
    if (!names_) names_ = std::make_unique<XmlNameIndex>();
    XmlBuilder builder(parser, size, *names_, std::move(into));
    XML_SetUserData(parser, &builder);
    const bool ok = XML_ParseBuffer(parser, static_cast<int>(size), XML_TRUE) != XML_STATUS_ERROR;
    reusable_ = ok && builder.deepest() <= MAX_REUSED_DEPTH && size <= MAX_REUSED_BUFFER;
    return result(parser, builder, ok, error);
}

} // namespace tolvex
