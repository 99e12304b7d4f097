// The settings document: building it from the entry lists, its text form,
// atomic writing, and reading it back with RapidJSON.

#include "core/settings/settings_document.h"

#include "core/sys/folder_writer.h"
#include "core/model/numbers.h"

#include "core/sys/source_file.h"

#include <QString>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace tolvex {

const char* setting_name(SettingField field)
{
    switch (field) {
    case SettingField::SrcPath: return "src_path";
    case SettingField::DstPath: return "dst_path";
    case SettingField::HullFrac: return "hull_frac";
    case SettingField::HullCustom: return "hull_custom";
    case SettingField::CompFrac: return "comp_frac";
    case SettingField::CompCustom: return "comp_custom";
    }
    return "";
}

// CompCustom breaks out of the switch to the final return, so every path yields a reference; a
// value outside the six enumerators also gets comp_custom.
std::string& setting_value(Settings& settings, SettingField field)
{
    switch (field) {
    case SettingField::SrcPath: return settings.src_path;
    case SettingField::DstPath: return settings.dst_path;
    case SettingField::HullFrac: return settings.hull_frac;
    case SettingField::HullCustom: return settings.hull_custom;
    case SettingField::CompFrac: return settings.comp_frac;
    case SettingField::CompCustom: break;
    }
    return settings.comp_custom;
}

const std::string& setting_value(const Settings& settings, SettingField field)
{
    // Forwards to the non-const overload; the const_cast is only there to share that switch, and
    // the result goes back as a const reference, so callers cannot write through it.
    return setting_value(const_cast<Settings&>(settings), field);
}

std::string hull_override_key(const HullEntry& entry, std::size_t index)
{
    // The key joins the file name and the entry's list position, e.g. "a.bin" at index 3 gives
    // "a.bin::3", so the same entry at another position gets another key.
    return std::string(entry.filename()) + "::" + std::to_string(index);
}

std::string comp_override_key(const ComponentEntry& entry, std::size_t index)
{
    // The component id sits between the name and the position, e.g. "a.bin", id 7, index 3 gives
    // "a.bin::7::3".
    return std::string(entry.filename()) + "::" + std::to_string(entry.component_id) + "::" + std::to_string(index);
}

ConfigData config_data(const Settings& settings, const HullList& hulls, const ComponentList& comps)
{
    ConfigData data;
    data.settings = settings;
    for (std::size_t i = 0; i < hulls.size(); ++i) {
        const HullEntry& e = hulls[i];
        // A present new value wins over a kept conflict record; the record is written with the
        // entry's current original. Entries with neither are not written at all.
        if (e.new_value)
            data.hull_overrides.emplace_back(hull_override_key(e, i), HullOverride{e.original, e.new_value});
        else if (e.status == EntryStatus::Conflict && e.conflict_record)
            data.hull_overrides.emplace_back(hull_override_key(e, i), *e.conflict_record);
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const ComponentEntry& e = comps[i];
        // Either X or Y new is enough to write the entry; the other new value, if absent, is
        // written as null.
        if (e.x_new || e.y_new)
            data.comp_overrides.emplace_back(comp_override_key(e, i),
                                             CompOverride{e.x_orig, e.y_orig, e.x_new, e.y_new});
        else if (e.status == EntryStatus::Conflict && e.conflict_record)
            data.comp_overrides.emplace_back(comp_override_key(e, i), *e.conflict_record);
    }
    return data;
}

// ---- Writing --------------------------------------------------------------

namespace {

// A JSON string: only the quotation mark, the backslash and control
// characters are escaped; everything else, non-ASCII included, stays as is.
void put_string(std::string& out, std::string_view s)
{
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        // The unsigned copy is needed for the range test and the nibble indexing, since char may
        // be signed and bytes of 0x80 and above would turn negative.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += HEX[u >> 4];
                out += HEX[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void put_number(std::string& out, const std::optional<Whole>& v)
{
    // Absent stands as the bare token null, which whole_field reads back as absent.
    out += v ? number_text(*v) : std::string("null");
}

void put_number(std::string& out, const std::optional<double>& v)
{
    // NaN and the infinities go out as bare tokens, which parse_settings accepts through
    // kParseNanAndInfFlag and NumberTextHandler::RawNumber turns back into doubles.
    if (!v)
        out += "null";
    else if (std::isnan(*v))
        out += "NaN";
    else if (std::isinf(*v))
        out += *v < 0 ? "-Infinity" : "Infinity";
    else
        out += number_text(*v);
}

// Writes the members of one object, one per line at `indent`; each member
// is written by put(out, index) after its key.
class ObjectWriter {
public:
    // Keeps a reference to `out` and a view of `line_end`; both must outlive the writer.
    ObjectWriter(std::string& out, std::string_view line_end) : out_(out), eol_(line_end) {}

    // "{", the members, "}" (or "{}" when there are none); no line end after.
    template <typename Put> void object(int indent, std::size_t count, Put&& put)
    {
        if (count == 0) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        for (std::size_t i = 0; i < count; ++i) {
            // The comma ends the previous member before the line end, so two members at indent 0
            // give "{", eol, "  a,", eol, "  b", eol, "}".
            out_ += i == 0 ? "" : ",";
            out_ += eol_;
            out_.append(static_cast<std::size_t>(indent + 2), ' ');
            put(i);
        }
        out_ += eol_;
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += '}';
    }

    void key(std::string_view k)
    {
        put_string(out_, k);
        out_ += ": ";
    }

private:
    std::string& out_;
    std::string_view eol_;
};

} // namespace

std::string settings_json(const ConfigData& data, std::string_view line_end)
{
    std::string out;
    ObjectWriter w(out, line_end);
    // Eight members are written: 0 to 5 are the settings in SETTING_FIELDS order, 6 is
    // hull_overrides and 7, the else branch, is comp_overrides; the count must stay in step with
    // these branches.
    w.object(0, 8, [&](std::size_t member) {
        if (member < SETTING_FIELDS.size()) {
            const SettingField field = SETTING_FIELDS[member];
            w.key(setting_name(field));
            put_string(out, setting_value(data.settings, field));
        } else if (member == 6) {
            w.key("hull_overrides");
            // Each nesting level passes an indent two blanks deeper: maps at 2, records at 4,
            // their fields at 6.
            w.object(2, data.hull_overrides.size(), [&](std::size_t i) {
                const std::string& key = data.hull_overrides[i].first;
                const HullOverride& rec = data.hull_overrides[i].second;
                w.key(key);
                // Field 0 is the saved original, field 1 the new value, in that fixed order.
                w.object(4, 2, [&](std::size_t f) {
                    w.key(f == 0 ? "original" : "new_value");
                    put_number(out, f == 0 ? rec.original : rec.new_value);
                });
            });
        } else {
            w.key("comp_overrides");
            w.object(2, data.comp_overrides.size(), [&](std::size_t i) {
                const auto& [key, rec] = data.comp_overrides[i];
                w.key(key);
                // Pairs each field name with its value so the four fields go out as x_orig,
                // y_orig, x_new, y_new.
                const std::pair<const char*, const std::optional<double>*> fields[] = {
                    {"x_orig", &rec.x_orig}, {"y_orig", &rec.y_orig}, {"x_new", &rec.x_new}, {"y_new", &rec.y_new}};
                w.object(4, 4, [&](std::size_t f) {
                    w.key(fields[f].first);
                    put_number(out, *fields[f].second);
                });
            });
        }
    });
    return out;
}

std::optional<std::string> write_settings_file(const std::string& path, std::string_view text)
{
    // write_atomically reports success with an empty string; that becomes nullopt here and any
    // other text is the reason.
    std::string error = write_atomically(path, text);
    if (error.empty())
        return std::nullopt;
    return error;
}

// ---- Reading --------------------------------------------------------------

namespace {

using Json = rapidjson::Value;

// Uses the stored length, so a string with an embedded NUL keeps its full text.
std::string json_text(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The member of that name that stands last in the object (a key that stands
// twice counts with its last value), or MemberEnd().
Json::ConstMemberIterator last_member(const Json& object, std::string_view name)
{
    // Scans every member instead of stopping at the first match, so a duplicated key yields its
    // last occurrence; the cost is linear in the member count.
    Json::ConstMemberIterator found = object.MemberEnd();
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = it;
    return found;
}

// A whole number field: null, or a number of whole value within 64 bits
// (15 and 15.0 alike). Nothing when the value is of another kind.
std::optional<std::optional<Whole>> whole_field(const Json& v)
{
    // The outer optional is empty for a value of the wrong kind, the inner one for null: null
    // gives absent, 15 and 15.0 give 15, 15.5 is refused.
    if (v.IsNull())
        return std::optional<Whole>{};
    if (v.IsInt64())
        return std::optional<Whole>{v.GetInt64()};
    // A whole number above the Int64 range is stored as Uint64 and is neither Int64 nor Double, so
    // it is refused like a string.
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        constexpr double LIMIT = 9223372036854775808.0;  // 2^63
        // The upper bound is exclusive because 2^63 itself does not fit in 64 signed bits, while
        // -2^63 does.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -LIMIT && d < LIMIT)
            return std::optional<Whole>{static_cast<Whole>(d)};
    }
    return std::nullopt;
}

// A decimal field: null or any number, NaN and the infinities included.
std::optional<std::optional<double>> decimal_field(const Json& v)
{
    if (v.IsNull())
        return std::optional<double>{};
    // IsNumber covers integers too; GetDouble converts them, so a large 64-bit integer may round
    // to the nearest double.
    if (v.IsNumber())
        return std::optional<double>{v.GetDouble()};
    return std::nullopt;
}

// Reads the named fields of a record with `read` into `*targets`; the first
// missing or unreadable field gives the reason instead.
template <typename T, std::size_t N, typename Read>
std::optional<std::string> read_fields(const std::string& key, const Json& rec,
                                       const std::array<std::pair<const char*, std::optional<T>*>, N>& targets,
                                       Read read, const char* kind)
{
    // Example reasons: Override "a.bin::3" has no field "new_value", or Override "a.bin::3":
    // "original" is not a whole number.
    if (!rec.IsObject())
        return "Override " + in_quotes(key) + " is not an object.";
    // Fields are read in the order of `targets`; on a failure the earlier slots are already
    // written, but the caller then discards the record.
    for (const auto& [name, slot] : targets) {
        const auto it = last_member(rec, name);
        if (it == rec.MemberEnd())
            return "Override " + in_quotes(key) + " has no field " + in_quotes(name) + ".";
        const auto value = read(it->value);
        if (!value)
            return "Override " + in_quotes(key) + ": " + in_quotes(name) + " is not " + kind + ".";
        *slot = *value;
    }
    return std::nullopt;
}

OverrideSlot<HullOverride> hull_record(const std::string& key, const Json& rec)
{
    HullOverride out;
    const std::array<std::pair<const char*, std::optional<Whole>*>, 2> targets = {
        {{"original", &out.original}, {"new_value", &out.new_value}}};
    if (auto error = read_fields(key, rec, targets, whole_field, "a whole number"))
        return *error;
    return out;
}

OverrideSlot<CompOverride> comp_record(const std::string& key, const Json& rec)
{
    CompOverride out;
    const std::array<std::pair<const char*, std::optional<double>*>, 4> targets = {
        {{"x_orig", &out.x_orig}, {"y_orig", &out.y_orig}, {"x_new", &out.x_new}, {"y_new", &out.y_new}}};
    if (auto error = read_fields(key, rec, targets, decimal_field, "a number"))
        return *error;
    return out;
}

// Each record is converted on its own, so a bad one becomes a reason string in its slot while the
// other records stay usable.
template <typename Record, typename Convert>
OverrideMap<Record> override_map(const Json& top, const char* name, Convert convert)
{
    OverrideMap<Record> map;
    const auto it = last_member(top, name);
    // A missing map gives an empty map with no error; a map that is present but not an object
    // gives the error and no records.
    if (it == top.MemberEnd())
        return map;
    if (!it->value.IsObject()) {
        map.error = in_quotes(name) + " is not an object.";
        return map;
    }
    map.records.reserve(it->value.MemberCount());
    for (const auto& member : it->value.GetObject()) {
        std::string key = json_text(member.name);
        OverrideSlot<Record> slot = convert(key, member.value);
        // insert_or_assign lets a later duplicate key replace the earlier slot, matching
        // last_member for fields and maps.
        map.records.insert_or_assign(std::move(key), std::move(slot));
    }
    return map;
}

// The position of a setting's name among the six; -1 for any other key.
int setting_index(std::string_view key)
{
    // Linear over the six names; any other top-level key, such as the two override maps, gives -1
    // and is skipped by the callers.
    for (std::size_t i = 0; i < SETTING_FIELDS.size(); ++i)
        if (key == setting_name(SETTING_FIELDS[i]))
            return static_cast<int>(i);
    return -1;
}

// A setting's value as met in the document: a later one replaces it.
void set_field(ParsedSettings& parsed, int index, const char* text, std::size_t length, bool is_text)
{
    // `index` must come from setting_index and be 0 to 5. A later occurrence replaces an earlier
    // one: "src_path": 5 then "src_path": "a" leaves text "a" and no error; the reverse order
    // leaves only the error.
    ParsedSettings::Field& field = parsed.fields[static_cast<std::size_t>(index)];
    if (is_text) {
        field.text.emplace(text, length);
        field.error.reset();
    } else {
        field.text.reset();
        field.error = in_quotes(setting_name(SETTING_FIELDS[static_cast<std::size_t>(index)])) + " is not a text.";
    }
}

// Takes the six settings from the reader's events without building the
// document: a key of the top-level object names the value that follows.
class SettingsOnlyHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SettingsOnlyHandler> {
public:
    explicit SettingsOnlyHandler(ParsedSettings& out) : out_(out) {}

    // Null, booleans and, through RawNumber, all numbers land here, so a setting given any
    // non-text value records the "is not a text" error.
    bool Default() { return value(nullptr, 0, false); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return value(s, n, true); }
    // With kParseNumbersAsStringsFlag numbers arrive here instead of through Int or Double, so
    // this must route them to Default as well.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return Default(); }
    bool Key(const char* s, rapidjson::SizeType n, bool)
    {
        // Only keys directly in the top-level object (depth 1) name a setting; keys inside nested
        // containers are ignored.
        if (depth_ == 1)
            field_ = setting_index(std::string_view(s, n));
        return true;
    }
    bool StartObject() { return open(true); }
    bool StartArray() { return open(false); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool top_is_object() const { return top_is_object_; }

private:
    bool value(const char* s, rapidjson::SizeType n, bool is_text)
    {
        if (depth_ == 1 && field_ >= 0)
            set_field(out_, field_, s, n, is_text);
        // Resetting after every value makes a key's index apply only to the value that immediately
        // follows it.
        field_ = -1;
        return true;
    }
    bool open(bool object)
    {
        // Only the outermost container sets this; a top-level scalar never calls open, so the flag
        // stays false and the read is refused.
        if (depth_ == 0)
            top_is_object_ = object;
        // Called before the depth rises, so an object or array given as a setting's value is seen
        // at depth 1 and counts as not a text.
        value(nullptr, 0, false);
        ++depth_;
        return true;
    }
    bool close()
    {
        --depth_;
        return true;
    }

    ParsedSettings& out_;
    std::size_t depth_ = 0;
    int field_ = -1;
    bool top_is_object_ = false;
};

// Builds the document from the reader's events, numbers converted from their
// text by the program's own decimal reader (nearest double, exact for every
// text the writer produces). The library's own full-precision conversion
// gives wrong values for zeros with a large negative exponent ("0e-50",
// "0.000e-23").
class NumberTextHandler {
public:
    // Every event is forwarded to the document's own handler methods; only RawNumber does its own
    // conversion.
    explicit NumberTextHandler(rapidjson::Document& doc) : doc_(doc) {}

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(std::int64_t i) { return doc_.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool StartObject() { return doc_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType members) { return doc_.EndObject(members); }
    bool StartArray() { return doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return doc_.EndArray(elements); }

    // A number as it stands in the text, checked against the JSON grammar
    // (with NaN, Inf and Infinity) by the reader.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool)
    {
        // The reader has already checked the grammar, so the first letter after an optional minus
        // is enough: "-Infinity" gives minus infinity, "NaN" and "-NaN" both give a quiet NaN.
        const std::string_view text(s, n);
        const bool minus = !text.empty() && text.front() == '-';
        const std::string_view unsigned_text = text.substr(minus ? 1 : 0);
        if (!unsigned_text.empty() && unsigned_text.front() == 'N')
            return doc_.Double(std::numeric_limits<double>::quiet_NaN());
        if (!unsigned_text.empty() && unsigned_text.front() == 'I') {
            const double inf = std::numeric_limits<double>::infinity();
            return doc_.Double(minus ? -inf : inf);
        }
        // Text without '.', 'e' or 'E' is an integer: first tried as int64, then, if not negative,
        // as uint64 up to 2^64-1; beyond that it falls through and becomes a double. "-0" is read
        // as the integer 0.
        if (text.find_first_of(".eE") == std::string_view::npos) {
            // Whole numbers keep their exact value within 64 bits, as the
            // library gives them.
            std::int64_t i = 0;
            if (std::from_chars(text.data(), text.data() + text.size(), i).ec == std::errc{})
                return doc_.Int64(i);
            std::uint64_t u = 0;
            if (!minus && std::from_chars(text.data(), text.data() + text.size(), u).ec == std::errc{})
                return doc_.Uint64(u);
        }
        // A text the decimal reader refuses makes the handler return false, which ends the parse
        // with RapidJSON's handler-termination error.
        const std::optional<double> d = parse_decimal_number(text);
        return d && doc_.Double(*d);
    }

private:
    rapidjson::Document& doc_;
};

} // namespace

ParseResult parse_settings(std::string_view text, SettingsPart part)
{
    ParseResult result;
    // Skips a UTF-8 byte-order mark, the three bytes EF BB BF.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    // Numbers as strings route every number through RawNumber; the iterative flag parses with a
    // heap stack, so deep nesting does not recurse.
    constexpr unsigned FLAGS =
        rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
    ParsedSettings parsed;
    rapidjson::Document doc;
    rapidjson::ParseResult parsed_json;
    bool top_is_object = false;
    // Shared by both handlers; it runs the reader over the whole text and leaves the outcome in
    // parsed_json for the checks below.
    const auto read = [&](auto& handler) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        rapidjson::Reader reader;
        parsed_json = reader.Parse<FLAGS>(in, handler);
        return !parsed_json.IsError();
    };
    if (part == SettingsPart::SettingsOnly) {
        SettingsOnlyHandler handler(parsed);
        read(handler);
        top_is_object = handler.top_is_object();
    } else {
        auto generate = [&](rapidjson::Document& target) {
            NumberTextHandler handler(target);
            return read(handler);
        };
        // Populate hands the document to `generate` as its target and builds the tree only when
        // that returns true; the top-level kind is only checked when the parse succeeded.
        doc.Populate(generate);
        top_is_object = !parsed_json.IsError() && doc.IsObject();
    }
    if (parsed_json.IsError()) {
        // The message names RapidJSON's reason and the byte offset where parsing stopped, e.g.
        // "(at byte 12)".
        result.error = std::string("Not a JSON document: ") + rapidjson::GetParseError_En(parsed_json.Code()) +
                       " (at byte " + std::to_string(parsed_json.Offset()) + ")";
        return result;
    }
    if (!top_is_object) {
        result.error = "The document is not a JSON object.";
        return result;
    }

    if (part == SettingsPart::Everything) {
        // Members are visited in document order and each calls set_field, so a later duplicate
        // setting wins exactly as in the SettingsOnly path.
        for (const auto& member : doc.GetObject()) {
            const int index = setting_index(std::string_view(member.name.GetString(), member.name.GetStringLength()));
            if (index < 0)
                continue;
            const bool is_text = member.value.IsString();
            set_field(parsed, index, is_text ? member.value.GetString() : nullptr,
                      is_text ? member.value.GetStringLength() : 0, is_text);
        }
        // last_member picks the last occurrence, so a later map replaces an earlier one whole.
        parsed.hull_overrides = override_map<HullOverride>(doc, "hull_overrides", hull_record);
        parsed.comp_overrides = override_map<CompOverride>(doc, "comp_overrides", comp_record);
    }
    result.doc = std::move(parsed);
    return result;
}

ParseResult read_settings_file(const std::string& path, SettingsPart part)
{
    ParseResult result;
    std::string bytes;
    // The callback sizes the buffer for the size the file had when it was looked at; the read may
    // bring fewer bytes.
    const RegularRead read = read_regular_file(path, MAX_SETTINGS_FILE_SIZE, [&bytes](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    switch (read.refusal) {
    case ReadRefusal::None:
        // Trims the buffer to the bytes actually read before parsing.
        bytes.resize(read.size);
        return parse_settings(bytes, part);
    case ReadRefusal::Folder:
        result.error = "A folder of that name is in the way.";
        break;
    case ReadRefusal::NotRegular:
        result.error = "It is not a regular file.";
        break;
    case ReadRefusal::TooLarge:
        // The 256 MB in the text is MAX_SETTINGS_FILE_SIZE, 256,000,000 bytes.
        result.error = "The settings file is larger than 256 MB.";
        break;
    case ReadRefusal::Failed:
        result.error = read.reason;
        break;
    }
    return result;
}

std::optional<std::string> take_settings(const ParsedSettings& doc,
                                         const std::function<void(SettingField, const std::string&)>& set)
{
    // A default-constructed Settings supplies the missing values: "1/6" for both fraction fields,
    // empty text for the other four.
    static const Settings DEFAULTS;
    for (std::size_t i = 0; i < SETTING_FIELDS.size(); ++i) {
        const ParsedSettings::Field& field = doc.fields[i];
        // Returns at the first bad field; the fields before it have already been handed to `set`,
        // and neither this field nor any later one is.
        if (field.error)
            return field.error;
        set(SETTING_FIELDS[i], field.text ? *field.text : setting_value(DEFAULTS, SETTING_FIELDS[i]));
    }
    return std::nullopt;
}

} // namespace tolvex
