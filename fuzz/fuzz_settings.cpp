// Settings documents: any text is read without a crash and matched against a
// small set of entries; what matching leaves is then written, read back and
// matched again onto the freshly read entries, which must get every saved
// value back with status "normal"; the only conflicts are again those left
// undecided, whose records the settings file keeps as they were read.

#include "fuzz_check.h"

#include "core/data/readers.h"
#include "core/settings/override_matching.h"
#include "core/settings/settings_document.h"

#include <cmath>
#include <string_view>

using namespace tolvex;

namespace {

// A fixed set of two ships and two components; the second component has an X but no Y.
constexpr std::string_view HULLS =
    "<L><ShipHull><Name>A</Name><DisplaySize>36</DisplaySize></ShipHull>"
    "<ShipHull><Name>B</Name><DisplaySize>3</DisplaySize></ShipHull></L>";
constexpr std::string_view COMPS =
    "<L><ComponentDefinition><ComponentId>12</ComponentId><Name>Gun</Name>"
    "<BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling></ComponentDefinition>"
    "<ComponentDefinition><ComponentId>13</ComponentId><Name>Rack</Name>"
    "<BodyScaling><X>2.25</X></BodyScaling></ComponentDefinition></L>";

// Each call parses again and returns entries with no matching state, so the second match starts
// from the same originals as the first.
HullList fresh_hulls() { return parse_shiphull_bytes("src/ShipHulls_F.xml", HULLS); }
ComponentList fresh_comps() { return parse_componentdef_bytes("src/ComponentDefinitions_F.xml", COMPS); }

bool same(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (std::isnan(*a) || std::isnan(*b))
        return std::isnan(*a) && std::isnan(*b);
    return *a == *b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The same input is read twice: once in full and once for the settings only.
    const ParseResult parsed = parse_settings(input);
    // Reading only the six settings gives what the whole read gives of them.
    const ParseResult settings_only = parse_settings(input, SettingsPart::SettingsOnly);
    // The partial read must fail or succeed exactly as the full read does, with the same error.
    FUZZ_CHECK(settings_only.error == parsed.error);
    FUZZ_CHECK(settings_only.doc.has_value() == parsed.doc.has_value());
    if (!parsed.doc)
        return 0;
    // For each setting field, both reads must give the same text and the same field error.
    for (std::size_t i = 0; i < SETTING_FIELDS.size(); ++i) {
        FUZZ_CHECK(settings_only.doc->fields[i].text == parsed.doc->fields[i].text);
        FUZZ_CHECK(settings_only.doc->fields[i].error == parsed.doc->fields[i].error);
    }

    Settings settings;
    // Settings_ok is true when take_settings reports no error; each field's text is copied into
    // settings through setting_value.
    const bool settings_ok = !take_settings(*parsed.doc, [&](SettingField f, const std::string& v) {
                                 setting_value(settings, f) = v;
                             }).has_value();

    HullList hulls = fresh_hulls();
    ComponentList comps = fresh_comps();
    // Matching writes its results into hulls and comps, which the later checks read; each conflict
    // must index an entry within the list of its own type.
    const MatchResult first = match_overrides(hulls, comps, *parsed.doc);
    for (const ConflictRecord& c : first.conflicts)
        FUZZ_CHECK(c.idx < (c.type == ConflictRecord::Type::Hull ? hulls.size() : comps.size()));
    // Settings that take_settings rejected are not written back, so the round trip stops here.
    if (!settings_ok)
        return 0;

    // Write what matching left, read it back, match onto fresh entries.
    const std::string text = settings_json(config_data(settings, hulls, comps));
    // The written settings must parse again, take without error and give back every field
    // unchanged.
    const ParseResult again = parse_settings(text);
    FUZZ_CHECK(again.doc.has_value());
    Settings settings_again;
    FUZZ_CHECK(!take_settings(*again.doc, [&](SettingField f, const std::string& v) {
                    setting_value(settings_again, f) = v;
                }).has_value());
    for (const SettingField f : SETTING_FIELDS)
        FUZZ_CHECK(setting_value(settings_again, f) == setting_value(settings, f));

    HullList hulls_again = fresh_hulls();
    ComponentList comps_again = fresh_comps();
    // Matching onto fresh entries reuses the same originals, so the saved data must match without
    // any error.
    const MatchResult second = match_overrides(hulls_again, comps_again, *again.doc);
    FUZZ_CHECK(!second.error.has_value());
    // Every conflict in the second match must belong to an entry whose first-match conflict record
    // is still set, meaning left undecided. The count check below then requires the two sets to be
    // the same size.
    for (const ConflictRecord& c : second.conflicts) {
        const bool undecided = c.type == ConflictRecord::Type::Hull ? hulls[c.idx].conflict_record != nullptr
                                                                    : comps[c.idx].conflict_record != nullptr;
        FUZZ_CHECK(undecided);
    }
    std::size_t undecided = 0;
    for (const HullEntry& h : hulls)
        undecided += h.conflict_record != nullptr;
    for (const ComponentEntry& c : comps)
        undecided += c.conflict_record != nullptr;
    FUZZ_CHECK(second.conflicts.size() == undecided);
    // Hulls without a new value are skipped; every other hull must get its saved value back with
    // status Normal.
    for (std::size_t i = 0; i < hulls.size(); ++i) {
        if (!hulls[i].new_value)
            continue;
        FUZZ_CHECK(hulls_again[i].new_value == hulls[i].new_value);
        FUZZ_CHECK(hulls_again[i].status == EntryStatus::Normal);
    }
    // A component is checked when either its X or its Y has a new value; both are then compared,
    // so a value that is missing must stay missing.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (!comps[i].x_new && !comps[i].y_new)
            continue;
        FUZZ_CHECK(same(comps_again[i].x_new, comps[i].x_new));
        FUZZ_CHECK(same(comps_again[i].y_new, comps[i].y_new));
        FUZZ_CHECK(comps_again[i].status == EntryStatus::Normal);
    }
    return 0;
}
