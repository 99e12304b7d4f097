#pragma once
// The settings file: the six folder and factor settings and the saved new
// values ("overrides") of the entries, as one JSON document.
//
// Writing: config_data builds the document from the settings and the entry
// lists, settings_json gives its text in the file's form, and
// write_settings_file stores it atomically. Reading: parse_settings and
// read_settings_file give a ParsedSettings, whose six settings are taken over
// through take_settings and whose override maps are matched against entries
// by match_overrides (core/settings/override_matching.h).

#include "core/model/entries.h"
#include "core/sys/platform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tolvex {

// The file name of the settings file beside the program.
inline constexpr const char* CONFIG_FILE_NAME = "tolvex_mod_config.json";

// The six settings, in the order of the document. Defaults are the values
// taken for a missing field.
struct Settings {
    std::string src_path;
    std::string dst_path;
    std::string hull_frac = "1/6";
    std::string hull_custom;
    std::string comp_frac = "1/6";
    std::string comp_custom;

    bool operator==(const Settings&) const = default;
};

enum class SettingField { SrcPath, DstPath, HullFrac, HullCustom, CompFrac, CompCustom };
inline constexpr std::array<SettingField, 6> SETTING_FIELDS = {
    SettingField::SrcPath,  SettingField::DstPath,  SettingField::HullFrac,
    SettingField::HullCustom, SettingField::CompFrac, SettingField::CompCustom};

// "src_path", "dst_path", …
const char* setting_name(SettingField field);
std::string& setting_value(Settings& settings, SettingField field);
const std::string& setting_value(const Settings& settings, SettingField field);

// One saved ship hull value. Absent numbers are null in the file.
struct HullOverride {
    std::optional<Whole> original;
    std::optional<Whole> new_value;
};

// One saved component value pair.
struct CompOverride {
    std::optional<double> x_orig;
    std::optional<double> y_orig;
    std::optional<double> x_new;
    std::optional<double> y_new;
};

// Override keys: "{file name}::{index}" and "{file name}::{component id}::{index}".
std::string hull_override_key(const HullEntry& entry, std::size_t index);
std::string comp_override_key(const ComponentEntry& entry, std::size_t index);

// ---- Writing --------------------------------------------------------------

// The document as it is written: settings and the overrides in list order.
struct ConfigData {
    Settings settings;
    std::vector<std::pair<std::string, HullOverride>> hull_overrides;
    std::vector<std::pair<std::string, CompOverride>> comp_overrides;
};

// Every hull entry with a new value and every component with an X or a Y new
// value, under its key, with its current original; nothing else of an entry
// is kept. An entry in conflict without a new value keeps the record that
// matching found for it, as read (saved original included), until it is
// decided.
ConfigData config_data(const Settings& settings, const HullList& hulls, const ComponentList& comps);

// The file's text: UTF-8, 2-blank indentation, ": " between key and value,
// "{}" for an empty map, only the escapes JSON requires, whole numbers plain,
// decimals in number text, null for absent values, NaN / Infinity /
// -Infinity unquoted, `line_end` after every line but the last.
std::string settings_json(const ConfigData& data, std::string_view line_end = PLATFORM_LINE_END);

// Writes `text` to `path` (the bytes of its name) through a temporary file
// of its folder, under the folder's save lock, that replaces the old one
// only when everything is written: a failure leaves the old file whole.
// Nothing on success, else the reason.
std::optional<std::string> write_settings_file(const std::string& path, std::string_view text);

// The reason of a settings file that was not written because memory ran out
// for its text or its write; the old file stays whole.
inline constexpr const char* SETTINGS_OUT_OF_MEMORY = "Not enough memory.";

// ---- Reading --------------------------------------------------------------

// A value found under an override key: the record, or why it is not one
// (not an object, a field missing or of the wrong type).
template <typename Record> using OverrideSlot = std::variant<Record, std::string>;

template <typename Record> struct OverrideMap {
    // Why the map itself is unusable (present but not an object); then
    // `records` is empty. A missing map is empty and has no error.
    std::optional<std::string> error;
    // Later duplicates of a key replace earlier ones.
    std::unordered_map<std::string, OverrideSlot<Record>> records;
};

// A settings document as read. Reading only fails for text that is not JSON
// or whose top level is not an object; everything inside is checked where it
// is used, so a bad value fails the step that needs it and no other.
struct ParsedSettings {
    // Per setting: the text, nothing when the field is missing, or why the
    // field cannot be taken (not a text).
    struct Field {
        std::optional<std::string> text;
        std::optional<std::string> error;
    };
    std::array<Field, 6> fields;
    OverrideMap<HullOverride> hull_overrides;
    OverrideMap<CompOverride> comp_overrides;
};

// What a read takes of the document: everything, or only the six settings
// (the start of the window needs nothing else); the override maps are then
// left empty and cost nothing but the check that the text is JSON.
enum class SettingsPart { Everything, SettingsOnly };

// Parses JSON text (a leading byte-order mark is skipped). Numbers are read
// in full precision, NaN / Infinity / -Infinity are accepted, nesting depth
// costs no stack. A key that stands twice in an object counts with its last
// value at every level: the six settings, the two override maps (a later
// map replaces an earlier one whole), the override keys and the fields of a
// record. On failure `error` holds the reason.
struct ParseResult {
    std::optional<ParsedSettings> doc;
    std::string error;
};
ParseResult parse_settings(std::string_view text, SettingsPart part = SettingsPart::Everything);

// Larger settings files are not read.
inline constexpr std::uintmax_t MAX_SETTINGS_FILE_SIZE = 256'000'000;

// Reads and parses the file at `path`, a regular file (or a link to one),
// up to the size it had when it was looked at. A file that cannot be read
// fails with the system's reason; a folder, a pipe or a device, and a file
// larger than MAX_SETTINGS_FILE_SIZE, with one of this program's ("The
// settings file is larger than 256 MB.").
ParseResult read_settings_file(const std::string& path, SettingsPart part = SettingsPart::Everything);

// Hands the six settings to `set` in document order, each the document's text
// or the default when the field is missing. Stops at the first field that is
// not a text: the fields before it are set, that one and the rest are not;
// gives the reason then, nothing otherwise.
std::optional<std::string> take_settings(const ParsedSettings& doc,
                                         const std::function<void(SettingField, const std::string&)>& set);

} // namespace tolvex
