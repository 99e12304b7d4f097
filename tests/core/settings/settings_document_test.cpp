// The settings document: its written form, reading it back, and the checks
// that keep a hand-edited or damaged file from doing harm.

#include "core/settings/settings_document.h"
#include "tests/support/child_process.h"
#include "tests/support/entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <variant>
#include <cerrno>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

using namespace tolvex;
using tolvex::test::comp;
using tolvex::test::hull;

namespace {

// The exact text settings_json must produce for example_data() with "\n" line ends: two-space
// indentation, the six settings in a fixed order, then both override maps. Hull keys are
// "file::list index" and component keys are "file::id::list index". Index 1 of the hulls is absent
// because that hull has no new value. hull_frac shows "1/6" because example_data never sets it.
const char* const EXAMPLE_DOCUMENT = R"({
  "src_path": "D:\\Mods\\Source",
  "dst_path": "D:\\Mods\\Target",
  "hull_frac": "1/6",
  "hull_custom": "",
  "comp_frac": "Custom value",
  "comp_custom": "0.2",
  "hull_overrides": {
    "ShipHulls_Test.xml::0": {
      "original": 15,
      "new_value": 2
    },
    "ShipHulls_Test.xml::2": {
      "original": 3,
      "new_value": 1
    }
  },
  "comp_overrides": {
    "ComponentDefinitions_Test.xml::12::0": {
      "x_orig": 0.75,
      "y_orig": 1.0,
      "x_new": 0.15,
      "y_new": 1.0
    },
    "ComponentDefinitions_Test.xml::13::1": {
      "x_orig": 2.25,
      "y_orig": null,
      "x_new": 0.45,
      "y_new": null
    },
    "ComponentDefinitions_Test.xml::-1::2": {
      "x_orig": 1.0,
      "y_orig": 1.0,
      "x_new": 0.2,
      "y_new": null
    }
  }
})";

// Builds the input whose written form is EXAMPLE_DOCUMENT. The second hull (original 21) has no
// new_value, so config_data leaves it out and the written keys jump from ::0 to ::2. Component 13
// has no y, so its y_orig and y_new are written as null. Component -1 sets only x_new, so its
// y_new is null.
ConfigData example_data()
{
    Settings s;
    s.src_path = "D:\\Mods\\Source";
    s.dst_path = "D:\\Mods\\Target";
    s.comp_frac = "Custom value";
    s.comp_custom = "0.2";
    const std::string hf = "ShipHulls_Test.xml";
    const HullList hulls = {hull({.file = hf, .original = 15, .new_value = 2}), hull({.file = hf, .original = 21}),
                            hull({.file = hf, .original = 3, .new_value = 1})};
    const std::string cf = "ComponentDefinitions_Test.xml";
    const ComponentList comps = {comp({.file = cf, .id = 12, .x = 0.75, .y = 1.0, .x_new = 0.15, .y_new = 1.0}),
                                 comp({.file = cf, .id = 13, .x = 2.25, .x_new = 0.45}),
                                 comp({.file = cf, .id = -1, .x = 1.0, .y = 1.0, .x_new = 0.2})};
    return config_data(s, hulls, comps);
}

// Searching resumes at p + to.size(), past the text just inserted. Replacing "\n" by "\r\n" would
// otherwise find the new "\n" again and never stop.
std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// On a parse failure this records a test failure with the parser's reason. It still returns an
// empty ParsedSettings, so the calling test can go on without dereferencing an empty optional.
ParsedSettings parse_ok(const std::string& text)
{
    ParseResult r = parse_settings(text);
    EXPECT_TRUE(r.doc) << r.error;
    return r.doc ? std::move(*r.doc) : ParsedSettings{};
}

// Presets both fraction fields to "unset" so a test can tell a field the callback never wrote from
// one that received its default "1/6". take_settings hands each taken field and its text to the
// callback, which writes it through the reference setting_value returns. When error is given, it
// receives whatever take_settings returns.
Settings taken(const ParsedSettings& doc, std::optional<std::string>* error = nullptr)
{
    Settings s;
    s.hull_frac = s.comp_frac = "unset";
    auto e = take_settings(doc, [&](SettingField f, const std::string& v) { setting_value(s, f) = v; });
    if (error)
        *error = e;
    return s;
}

} // namespace

// Compares the whole text, so any change in spacing, order, number form or line ends fails here.
TEST(SettingsDocument, ExampleDocumentIsWrittenByteForByte)
{
    EXPECT_EQ(settings_json(example_data(), "\n"), EXAMPLE_DOCUMENT);
    // Windows line ends; still no line break after the last brace.
    EXPECT_EQ(settings_json(example_data(), "\r\n"), replace_all(EXAMPLE_DOCUMENT, "\n", "\r\n"));
}

// A default ConfigData writes empty texts and "1/6" for both fractions. Both empty override maps
// are written as "{}" directly after their key instead of an opened and closed block. Backslashes
// are doubled, while the en dash and umlaut are written as raw UTF-8.
TEST(SettingsDocument, EmptyMapsAreWrittenOnTheLineOfTheirKey)
{
    ConfigData data;
    data.settings.src_path = "C:\\Spiele\\Daten – Ü";  // non-ASCII stays as it is
    EXPECT_EQ(settings_json(data, "\n"),
              "{\n"
              "  \"src_path\": \"C:\\\\Spiele\\\\Daten – Ü\",\n"
              "  \"dst_path\": \"\",\n"
              "  \"hull_frac\": \"1/6\",\n"
              "  \"hull_custom\": \"\",\n"
              "  \"comp_frac\": \"1/6\",\n"
              "  \"comp_custom\": \"\",\n"
              "  \"hull_overrides\": {},\n"
              "  \"comp_overrides\": {}\n"
              "}");
}

TEST(SettingsDocument, TextsAreEscapedOnlyWhereJsonRequires)
{
    ConfigData data;
    // Covers the quote, the backslash, every control character with a short JSON escape, two
    // control characters without one (0x01, 0x1f), and three things JSON leaves unescaped: the
    // slash, DEL and a four-byte UTF-8 emoji.
    data.settings.dst_path = std::string("a\"b\\c\nd\re\tf\bg\fh") + '\x01' + "i\x1f" + "j/\x7f😀";
    const std::string text = settings_json(data, "\n");
    // Two adjacent literals: the raw one holds the escapes exactly as written, and the plain one
    // carries \x7f, which a raw literal could not express.
    EXPECT_NE(text.find(R"("dst_path": "a\"b\\c\nd\re\tf\bg\fh\u0001i\u001fj/)" "\x7f😀\""), std::string::npos)
        << text;
    ParsedSettings back = parse_ok(text);
    // Reading the text back through taken must give the original bytes, so every escape the writer
    // chose is one the reader undoes.
    EXPECT_EQ(taken(back).dst_path, data.settings.dst_path);
}

TEST(SettingsDocument, NumbersAreWrittenInTheirForms)
{
    ConfigData data;
    // A hull override pairs its key with {original, new_value}; an absent new_value is written as
    // null.
    data.hull_overrides.push_back({"h::0", {-7, std::nullopt}});
    const double inf = std::numeric_limits<double>::infinity();
    // Values are in the order x_orig, y_orig, x_new, y_new. NaN and both infinities are written as
    // the words NaN, Infinity and -Infinity, and 1e-7 as "1e-07".
    data.comp_overrides.push_back({"c::1::0", {std::nan(""), inf, -inf, 1e-7}});
    const std::string text = settings_json(data, "\n");
    EXPECT_NE(text.find("\"original\": -7,\n      \"new_value\": null\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"x_orig\": NaN,\n      \"y_orig\": Infinity,\n      \"x_new\": -Infinity,\n"
                        "      \"y_new\": 1e-07\n"),
              std::string::npos)
        << text;

    // The three words read back as what they stand for.
    const ParsedSettings back = parse_ok(text);
    // comp_overrides.records maps each key to either a CompOverride or an error text, so std::get
    // fails the test if this record was rejected.
    const auto& rec = std::get<CompOverride>(back.comp_overrides.records.at("c::1::0"));
    EXPECT_TRUE(std::isnan(*rec.x_orig));
    EXPECT_EQ(*rec.y_orig, inf);
    EXPECT_EQ(*rec.x_new, -inf);
    EXPECT_EQ(*rec.y_new, 1e-7);
}

TEST(SettingsDocument, NumberTextsOfHandEditedFilesReadAsTheirValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each case gives the text placed as x_orig and the double it must read as.
    const struct {
        const char* text;
        double value;
    } decimals[] = {
        {"0e-50", 0.0},        {"-0e-50", -0.0},        {"0.000e-23", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308}, {"-Inf", -inf},          {"1e-400", 0.0},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"0.1", 0.1},          {"18446744073709551616", 18446744073709551616.0},
    };
    for (const auto& c : decimals) {
        const ParsedSettings doc =
            parse_ok(std::string(R"({"comp_overrides": {"c::1::0": {"x_orig": )") + c.text +
                     R"(, "y_orig": null, "x_new": null, "y_new": null}}})");
        const auto& rec = std::get<CompOverride>(doc.comp_overrides.records.at("c::1::0"));
        ASSERT_TRUE(rec.x_orig) << c.text;
        EXPECT_EQ(*rec.x_orig, c.value) << c.text;
        // Needed beside EXPECT_EQ because -0.0 == 0.0 is true, and only the sign bit shows that
        // the minus survived.
        EXPECT_EQ(std::signbit(*rec.x_orig), std::signbit(c.value)) << c.text;
    }

    const struct {
        const char* text;
        // An integral decimal such as "15.0" or "0e-50" counts as whole. 2^63
        // (9223372036854775808) is one past the Whole maximum, and "15.5" has a fraction; both
        // turn the record into an error text.
        std::optional<Whole> value;  // nothing: not a whole number
    } wholes[] = {
        {"15", 15}, {"-0", 0}, {"15.0", 15}, {"9223372036854775807", 9223372036854775807},
        {"-9223372036854775808", std::numeric_limits<Whole>::min()}, {"9223372036854775808", std::nullopt},
        {"0e-50", 0}, {"15.5", std::nullopt},
    };
    for (const auto& c : wholes) {
        const ParsedSettings doc = parse_ok(std::string(R"({"hull_overrides": {"h::0": {"original": )") + c.text +
                                            R"(, "new_value": null}}})");
        // The slot holds a HullOverride when the record could be read, and otherwise the error
        // text.
        const auto& slot = doc.hull_overrides.records.at("h::0");
        if (c.value) {
            ASSERT_TRUE(std::holds_alternative<HullOverride>(slot)) << c.text;
            EXPECT_EQ(std::get<HullOverride>(slot).original, c.value) << c.text;
        } else {
            EXPECT_TRUE(std::holds_alternative<std::string>(slot)) << c.text;
        }
    }
}

// A record is written only if some new value is set. Its key uses the position in the full list,
// not among the written ones: hull B sits at index 1, component id 6 at index 1, and D's id -1 at
// index 2.
TEST(SettingsDocument, OnlyEntriesWithNewValuesAreWrittenUnderTheirListIndex)
{
    const HullList hulls = {hull({.file = "ShipHulls_A.xml", .original = 10}),
                            hull({.file = "ShipHulls_B.xml", .original = 20, .new_value = 3})};
    const ComponentList comps = {comp({.file = "C.xml", .id = 5, .x = 1.0, .y = 2.0}),
                                 comp({.file = "C.xml", .id = 6, .x = 1.0, .y = 2.0, .y_new = 0.5}),
                                 comp({.file = "D.xml", .id = -1, .x = 1.0, .x_new = 0.25})};
    const ConfigData data = config_data(Settings{}, hulls, comps);
    ASSERT_EQ(data.hull_overrides.size(), 1u);
    EXPECT_EQ(data.hull_overrides[0].first, "ShipHulls_B.xml::1");
    ASSERT_EQ(data.comp_overrides.size(), 2u);
    EXPECT_EQ(data.comp_overrides[0].first, "C.xml::6::1");
    EXPECT_EQ(data.comp_overrides[1].first, "D.xml::-1::2");
    // A component with only y_new set still writes x_new, as null.
    EXPECT_NE(settings_json(data, "\n").find("\"x_new\": null,\n      \"y_new\": 0.5\n"), std::string::npos);
}

TEST(SettingsDocument, EveryWrittenDecimalReadsBackAsTheSameDouble)
{
    // Fixed cases: classic rounding traps, the smallest subnormal, the smallest normal, the
    // largest double, -0.0, and 2^53 + 1, which rounds to 2^53.
    std::vector<double> values = {0.1, 1.0, 0.15, 1.0 / 3, 0.30000000000000004, 5e-324, 2.2250738585072014e-308,
                                  1.7976931348623157e308, 123456789012345678.0, -0.0, 9007199254740993.0};
    // A fixed seed keeps the random values the same on every run, so a failure can be repeated.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 2000; ++i) {
        double d;
        do {
            // Random 64-bit patterns reach every exponent and sign, subnormals included. NaN and
            // infinity are drawn again because they are covered elsewhere and NaN bits need not
            // survive.
            d = std::bit_cast<double>(rng());
        } while (!std::isfinite(d));
        values.push_back(d);
    }
    std::uniform_real_distribution<double> typical(0.0, 10.0);
    for (int i = 0; i < 2000; ++i)
        values.push_back(typical(rng));

    ConfigData data;
    for (std::size_t i = 0; i < values.size(); ++i)
        data.comp_overrides.push_back({"c::" + std::to_string(i), {values[i], std::nullopt, std::nullopt, values[i]}});
    const ParsedSettings back = parse_ok(settings_json(data));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& rec = std::get<CompOverride>(back.comp_overrides.records.at("c::" + std::to_string(i)));
        // Comparing bit patterns, not doubles, demands the exact value and sign. The message shows
        // the text that was written for the value.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*rec.x_orig), std::bit_cast<std::uint64_t>(values[i]))
            << number_text(values[i]);
    }
}

TEST(SettingsDocument, TextThatIsNoJsonObjectFailsWithAReason)
{
    // 200000 nested arrays with their closing brackets form valid JSON as the value of src_path.
    const std::string deep = "{\"src_path\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "Not a JSON document: The document is empty. (at byte 0)"},
        {"src_path = D:\\", "Not a JSON document: Invalid value. (at byte 0)"},
        {"{\"src_path\": \"a\",}", "Not a JSON document: Missing a name for object member. (at byte 17)"},
        {"[1, 2]", "The document is not a JSON object."},
        {"\"text\"", "The document is not a JSON object."},
        {std::string(200000, '['), "Not a JSON document: Invalid value. (at byte 200000)"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse_settings(c.text);
        EXPECT_FALSE(r.doc) << c.text.substr(0, 40);
        EXPECT_EQ(r.error, c.error) << c.text.substr(0, 40);
    }
    // Deep nesting inside the object is read without running out of stack.
    const ParseResult nested = parse_settings(deep);
    ASSERT_TRUE(nested.doc) << nested.error;
    // The document is accepted, but src_path (fields[0]) is marked as an error because an array is
    // no text.
    EXPECT_TRUE(nested.doc->fields[0].error);
}

TEST(SettingsDocument, ByteOrderMarkAndUnknownFieldsAreAccepted)
{
    // The UTF-8 byte order mark before '{' is skipped, and the unknown "version" field is ignored.
    const ParsedSettings doc = parse_ok("\xEF\xBB\xBF{\"version\": 3, \"dst_path\": \"out\"}");
    const Settings s = taken(doc);
    EXPECT_EQ(s.dst_path, "out");
}

TEST(SettingsDocument, MissingSettingsTakeTheirDefaults)
{
    std::optional<std::string> error;
    // Only src_path is present, so take_settings reports no error and every other field gets its
    // default.
    const Settings s = taken(parse_ok(R"({"src_path": "  D:\\Src  "})"), &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(s.src_path, "  D:\\Src  ");  // untrimmed
    EXPECT_EQ(s.dst_path, "");
    EXPECT_EQ(s.hull_frac, "1/6");
    EXPECT_EQ(s.hull_custom, "");
    EXPECT_EQ(s.comp_frac, "1/6");
    EXPECT_EQ(s.comp_custom, "");
}

TEST(SettingsDocument, ASettingThatIsNoTextStopsTheTakeoverThere)
{
    std::optional<std::string> error;
    // hull_frac is the third field in order. take_settings returns at the first field that is no
    // text, so src_path and dst_path are handed over, while hull_frac and the valid comp_frac
    // after it never reach the callback and stay "unset".
    const Settings s =
        taken(parse_ok(R"({"src_path": "a", "dst_path": "b", "hull_frac": 0.25, "comp_frac": "1/2"})"), &error);
    EXPECT_EQ(error, "\"hull_frac\" is not a text.");
    EXPECT_EQ(s.src_path, "a");
    EXPECT_EQ(s.dst_path, "b");
    EXPECT_EQ(s.hull_frac, "unset");
    EXPECT_EQ(s.comp_frac, "unset");
}

TEST(SettingsDocument, OverrideRecordsAreCheckedOneByOne)
{
    // Each record is judged on its own, so one bad record leaves its neighbours readable. Unknown
    // fields such as "note" are ignored, and in "dup" the second record replaces the first.
    const ParsedSettings doc = parse_ok(R"({
      "hull_overrides": {
        "ok": {"original": 15, "new_value": 2, "note": "ignored"},
        "point_zero": {"original": 15.0, "new_value": null},
        "half": {"original": 15.5, "new_value": 2},
        "huge": {"original": 9223372036854775808, "new_value": 2},
        "text": {"original": "15", "new_value": 2},
        "missing": {"original": 15},
        "list": [15, 2],
        "dup": {"original": 1, "new_value": 1},
        "dup": {"original": 2, "new_value": 2}
      },
      "comp_overrides": {
        "ok": {"x_orig": 1, "y_orig": null, "x_new": 0.5, "y_new": 1e2},
        "bool": {"x_orig": true, "y_orig": null, "x_new": null, "y_new": null},
        "missing": {"x_orig": 1, "y_orig": 1, "x_new": 1}
      }
    })");
    const auto& hulls = doc.hull_overrides.records;
    const auto hull_at = [&](const char* key) { return std::get<HullOverride>(hulls.at(key)); };
    const auto hull_error = [&](const char* key) { return std::get<std::string>(hulls.at(key)); };
    EXPECT_EQ(hull_at("ok").original, 15);
    EXPECT_EQ(hull_at("ok").new_value, 2);
    EXPECT_EQ(hull_at("point_zero").original, 15);
    EXPECT_FALSE(hull_at("point_zero").new_value);
    EXPECT_EQ(hull_error("half"), "Override \"half\": \"original\" is not a whole number.");
    // 9223372036854775808 is one above the largest Whole, so it fails like a fraction does. The
    // quoted "15" below fails too, because a text is no number.
    EXPECT_EQ(hull_error("huge"), "Override \"huge\": \"original\" is not a whole number.");
    EXPECT_EQ(hull_error("text"), "Override \"text\": \"original\" is not a whole number.");
    EXPECT_EQ(hull_error("missing"), "Override \"missing\" has no field \"new_value\".");
    EXPECT_EQ(hull_error("list"), "Override \"list\" is not an object.");
    EXPECT_EQ(hull_at("dup").original, 2);  // the later one counts

    const auto& comps = doc.comp_overrides.records;
    const auto ok = std::get<CompOverride>(comps.at("ok"));
    // The integer 1 reads as the double 1.0, and 1e2 as 100.0; null gives an empty optional.
    EXPECT_EQ(ok.x_orig, 1.0);
    EXPECT_FALSE(ok.y_orig);
    EXPECT_EQ(ok.y_new, 100.0);
    EXPECT_EQ(std::get<std::string>(comps.at("bool")), "Override \"bool\": \"x_orig\" is not a number.");
    EXPECT_EQ(std::get<std::string>(comps.at("missing")), "Override \"missing\" has no field \"y_new\".");
}

TEST(SettingsDocument, OverrideMapsThatAreNoObjectsAreMarked)
{
    // A map that is no object gets an error of its own, and its records stay empty. A map that is
    // absent altogether is no error.
    const ParsedSettings doc = parse_ok(R"({"hull_overrides": [], "comp_overrides": "none"})");
    EXPECT_EQ(doc.hull_overrides.error, "\"hull_overrides\" is not an object.");
    EXPECT_EQ(doc.comp_overrides.error, "\"comp_overrides\" is not an object.");
    const ParsedSettings missing = parse_ok("{}");
    EXPECT_FALSE(missing.hull_overrides.error);
    EXPECT_TRUE(missing.hull_overrides.records.empty());
}

// A key that stands twice counts with its last value, in the settings and in
// the override maps, whether the whole document is read or only the settings.
TEST(SettingsDocument, DuplicateKeysCountWithTheirLastValue)
{
    const std::string text = R"({"src_path": "first", "hull_frac": "1/2", "src_path": "last", "hull_frac": 3,
        "hull_overrides": {"S.xml::0": {"original": 1, "new_value": 2}, "S.xml::0": {"original": 5, "new_value": 6}},
        "hull_frac": "1/4"})";
    // Both modes must agree: the middle "hull_frac": 3 is not a text, but it is replaced by the
    // later "1/4" and so causes no error.
    for (const SettingsPart part : {SettingsPart::Everything, SettingsPart::SettingsOnly}) {
        const ParseResult parsed = parse_settings(text, part);
        ASSERT_TRUE(parsed.doc) << parsed.error;
        const Settings settings = taken(*parsed.doc);
        EXPECT_EQ(settings.src_path, "last");
        EXPECT_EQ(settings.hull_frac, "1/4");
    }
    const ParsedSettings doc = parse_ok(text);
    ASSERT_EQ(doc.hull_overrides.records.size(), 1u);
    const auto& record = std::get<HullOverride>(doc.hull_overrides.records.at("S.xml::0"));
    EXPECT_EQ(record.original, 5);
    EXPECT_EQ(record.new_value, 6);
    // The last value decides also when it is no text.
    EXPECT_EQ(parse_ok(R"({"src_path": "a", "src_path": null})").fields[0].error, "\"src_path\" is not a text.");
}

// Below the top level too: a later override map replaces an earlier one
// whole (whatever either holds), and a later field of a record replaces an
// earlier one (whether either can be read or not).
TEST(SettingsDocument, DuplicateMapsAndRecordFieldsCountWithTheirLastValue)
{
    // Renders the hull map as one text per test case: the map error if there is one, otherwise
    // each record as key, original and new value, or its error text. An absent value prints as
    // -99.
    const auto hulls = [](const ParsedSettings& doc) {
        if (doc.hull_overrides.error)
            return *doc.hull_overrides.error;
        std::string out;
        for (const auto& [key, slot] : doc.hull_overrides.records) {
            if (const auto* rec = std::get_if<HullOverride>(&slot))
                out += key + " " + std::to_string(rec->original.value_or(-99)) + " "
                    + std::to_string(rec->new_value.value_or(-99)) + ";";
            else
                out += std::get<std::string>(slot) + ";";
        }
        return out;
    };
    const std::string a = R"("A::0": {"original": 1, "new_value": 2})";
    const std::string b = R"("B::1": {"original": 3, "new_value": 4})";
    struct Case {
        std::string doc, hulls;
    } cases[] = {
        {"{\"hull_overrides\": {" + a + "}, \"hull_overrides\": {" + b + "}}", "B::1 3 4;"},
        {"{\"hull_overrides\": 5, \"hull_overrides\": {" + b + "}}", "B::1 3 4;"},
        {"{\"hull_overrides\": {" + b + "}, \"hull_overrides\": 5}", "\"hull_overrides\" is not an object."},
        {"{\"hull_overrides\": {" + a + "}, \"hull_overrides\": {}}", ""},
        {R"({"hull_overrides": {"A::0": {"original": 1, "new_value": 1, "new_value": 2}}})", "A::0 1 2;"},
        {R"({"hull_overrides": {"A::0": {"original": "x", "original": 1, "new_value": 2}}})", "A::0 1 2;"},
        {R"({"hull_overrides": {"A::0": {"original": 1, "new_value": 2, "new_value": "x"}}})",
         "Override \"A::0\": \"new_value\" is not a whole number.;"},
        {R"({"hull_overrides": {"A::0": {"original": 1, "new_value": 2, "new_value": null}}})", "A::0 1 -99;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hulls(parse_ok(c.doc)), c.hulls) << c.doc;

    // The same for the component map and its records.
    const ParsedSettings comps = parse_ok(R"({"comp_overrides": {"C::1::0": {"x_orig": 1, "y_orig": 1,
        "x_new": 0.5, "y_new": 0.5}}, "comp_overrides": {"C::2::0": {"x_orig": 1, "y_orig": 1, "x_new": 0.5,
        "y_new": 0.5, "x_orig": 2, "x_new": null, "y_new": 0.25}}})");
    ASSERT_EQ(comps.comp_overrides.records.size(), 1u);
    const auto& rec = std::get<CompOverride>(comps.comp_overrides.records.at("C::2::0"));
    EXPECT_EQ(rec.x_orig, 2.0);
    EXPECT_EQ(rec.y_orig, 1.0);
    EXPECT_FALSE(rec.x_new);
    EXPECT_EQ(rec.y_new, 0.25);
    EXPECT_EQ(parse_ok(R"({"comp_overrides": {}, "comp_overrides": []})").comp_overrides.error,
              "\"comp_overrides\" is not an object.");
}

// Only the six settings: the override maps are skipped, whatever they hold,
// but the text must still be a JSON object.
TEST(SettingsDocument, SettingsOnlyReadsTheSixSettingsAndSkipsTheOverrides)
{
    // SettingsOnly must give the same six setting fields as a full read, but with no override
    // records.
    const std::string text = settings_json(example_data());
    const ParseResult whole = parse_settings(text);
    const ParseResult settings = parse_settings(text, SettingsPart::SettingsOnly);
    ASSERT_TRUE(whole.doc && settings.doc);
    for (std::size_t i = 0; i < SETTING_FIELDS.size(); ++i)
        EXPECT_EQ(settings.doc->fields[i].text, whole.doc->fields[i].text) << i;
    EXPECT_TRUE(settings.doc->hull_overrides.records.empty());
    EXPECT_TRUE(settings.doc->comp_overrides.records.empty());

    // In this mode a non-object hull_overrides gives no error, the src_path nested inside "x" is
    // not taken, and only top-level texts count.
    const ParseResult odd = parse_settings(R"({"hull_overrides": 5, "x": {"src_path": 1}, "src_path": "s",
        "comp_overrides": {"a": [1, {"b": null}]}, "dst_path": {"nested": "d"}})", SettingsPart::SettingsOnly);
    ASSERT_TRUE(odd.doc) << odd.error;
    EXPECT_EQ(odd.doc->fields[0].text, "s");
    EXPECT_EQ(odd.doc->fields[1].error, "\"dst_path\" is not a text.");
    EXPECT_FALSE(odd.doc->hull_overrides.error);

    // The overrides are skipped, yet the text is still fully checked. An incomplete object,
    // content after the object, a non-object and non-JSON give the same errors in both modes.
    for (const char* bad : {"[1, 2]", "\"text\"", "{\"src_path\": \"s\"", "{} {}", "not json"})
        EXPECT_EQ(parse_settings(bad, SettingsPart::SettingsOnly).error, parse_settings(bad).error) << bad;
}

TEST(SettingsFile, IsWrittenWholeAndReadBack)
{
    QTemporaryDir tmp;
    const std::string path = tmp.filePath(QString::fromLatin1(CONFIG_FILE_NAME)).toStdString();
    const std::string text = settings_json(example_data());
    // write_settings_file returns an error text, and nothing on success. The longer first write
    // means a second write that only overwrote in place would leave a tail behind, which the byte
    // comparison below would catch.
    EXPECT_FALSE(write_settings_file(path, "old content that is longer than the new one " + text));
    EXPECT_FALSE(write_settings_file(path, text));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), text);

    const ParseResult back = read_settings_file(path);
    ASSERT_TRUE(back.doc) << back.error;
    EXPECT_EQ(taken(*back.doc).comp_custom, "0.2");
    // The example holds two hull overrides, because the hull without a new value was never
    // written.
    EXPECT_EQ(back.doc->hull_overrides.records.size(), 2u);
}

TEST(SettingsFile, FailuresGiveTheReasonAndLeaveTheOldFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("folder")));
    const std::string folder = tmp.filePath(QStringLiteral("folder")).toStdString();
    // Both writing and reading refuse a path that names a folder, and the folder stays in place.
    EXPECT_EQ(write_settings_file(folder, "{}"), "A folder of that name is in the way.");
    EXPECT_EQ(read_settings_file(folder).error, "A folder of that name is in the way.");
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());

    // Nothing but a regular file is opened: a pipe would hang the read, a
    // device could read without end (POSIX only). A file above the bound is
    // not read.
#ifndef _WIN32
    const std::string pipe = tmp.filePath(QStringLiteral("pipe.json")).toStdString();
    // A named pipe at a .json path, whose read would block without a writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = tmp.filePath(QStringLiteral("zero.json")).toStdString();
    // A symbolic link to /dev/zero, so the check must look at what the link points to, not the
    // link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QString::fromStdString(zero)));
#endif
    const QString large = tmp.filePath(QStringLiteral("large.json"));
    {
        // The size is one byte over MAX_SETTINGS_FILE_SIZE, so the size check must reject it
        // before any read.
        QFile f(large);  // sparse: takes no room on the disk
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(MAX_SETTINGS_FILE_SIZE + 1));
    }
    for (const SettingsPart part : {SettingsPart::Everything, SettingsPart::SettingsOnly}) {
#ifndef _WIN32
        EXPECT_EQ(read_settings_file(pipe, part).error, "It is not a regular file.");
        EXPECT_EQ(read_settings_file(zero, part).error, "It is not a regular file.");
#endif
        // The bound is checked in both modes, because SettingsOnly still reads the whole file.
        EXPECT_EQ(read_settings_file(large.toStdString(), part).error, "The settings file is larger than 256 MB.");
    }

    const std::string missing_dir = tmp.filePath(QStringLiteral("no/such/dir/x.json")).toStdString();
    // Only that some reason comes back is checked, since its wording comes from the system.
    const auto error = write_settings_file(missing_dir, "{}");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(read_settings_file(missing_dir).doc);
    EXPECT_FALSE(read_settings_file(missing_dir).error.empty());
}

#ifndef _WIN32  // the file size limit of a child process is POSIX only
// A device that takes only part of the text (here: a file size limit of a
// child process) fails the save with the system's reason; the old file
// stays byte for byte and no temporary file is left beside it.
TEST(SettingsFile, AFullDeviceFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QString::fromLatin1(CONFIG_FILE_NAME));
    const std::string old_text = settings_json(example_data());
    // The file to keep: written once in the parent process, without a size limit.
    ASSERT_FALSE(write_settings_file(path.toStdString(), old_text));

    test::ChildSetup setup;
    // The child may write at most 64 bytes to a file, far fewer than the settings text, so the
    // save must fail partway.
    setup.max_file_size = 64;
    const std::optional<std::string> error = test::run_in_child(
        [&] { return write_settings_file(path.toStdString(), old_text + " ").value_or("saved"); }, setup);
    ASSERT_TRUE(error.has_value());
    // The reason is the system's message for EFBIG, the error a write past the file size limit
    // gets.
    EXPECT_EQ(*error, std::generic_category().message(EFBIG));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), old_text);
    // QDir::Hidden is included so a hidden leftover beside the settings file would also be listed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromLatin1(CONFIG_FILE_NAME)});
}
#endif
