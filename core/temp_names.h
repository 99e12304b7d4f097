#pragma once
// The temporary files a save writes beside the files it replaces, the same
// on every system: the prefix, 8 letters or digits, the suffix. A folder's
// save lock covers the names with the save prefix only.

#include <QRandomGenerator>

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

inline constexpr const char* FOLDER_IN_THE_WAY = "A folder of that name is in the way.";
inline constexpr std::string_view TEMP_PREFIX = ".tolvex-";
inline constexpr std::string_view SAVE_TEMP_PREFIX = ".tolvex-save-";
inline constexpr std::string_view TEMP_SUFFIX = ".tmp";
inline constexpr std::size_t TEMP_RANDOM = 8;

// A new temporary name with `prefix`; the caller creates it exclusively and
// takes another one when the name is taken.
inline std::string random_temp_name(std::string_view prefix)
{
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(prefix);
    for (std::size_t i = 0; i < TEMP_RANDOM; ++i)
        name += LETTERS[QRandomGenerator::global()->bounded(static_cast<int>(sizeof LETTERS - 1))];
    name += TEMP_SUFFIX;
    return name;
}

} // namespace tolvex
