#pragma once
// The temporary files a save writes beside the files it replaces, the same
// on every system: the prefix, 8 letters or digits, the suffix. They are
// written only while the folder's save lock is held, so that a holder of
// the lock may take every such name it finds for a leftover of a writer
// that was killed.

#include <QRandomGenerator>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

inline constexpr const char* FOLDER_IN_THE_WAY = "A folder of that name is in the way.";
inline constexpr const char* FOLDER_BUSY = "Another save is writing into this folder.";
inline constexpr std::string_view SAVE_TEMP_PREFIX = ".tolvex-save-";
// The prefix that settings files were once written under without the lock;
// their leftovers are removed like the others.
inline constexpr std::string_view UNLOCKED_TEMP_PREFIX = ".tolvex-";
inline constexpr std::string_view TEMP_SUFFIX = ".tmp";
inline constexpr std::size_t TEMP_RANDOM = 8;
inline constexpr char TEMP_LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// A new temporary name; the caller creates it exclusively and takes another
// one when the name is taken.
inline std::string random_temp_name()
{
    std::string name(SAVE_TEMP_PREFIX);
    for (std::size_t i = 0; i < TEMP_RANDOM; ++i)
        name += TEMP_LETTERS[QRandomGenerator::global()->bounded(static_cast<int>(sizeof TEMP_LETTERS - 1))];
    name += TEMP_SUFFIX;
    return name;
}

// Whether `name` is one that a writer makes for a temporary file.
inline bool is_temp_name(std::string_view name)
{
    if (!name.ends_with(TEMP_SUFFIX))
        return false;
    name.remove_suffix(TEMP_SUFFIX.size());
    for (const std::string_view prefix : {SAVE_TEMP_PREFIX, UNLOCKED_TEMP_PREFIX}) {
        if (name.size() != prefix.size() + TEMP_RANDOM || !name.starts_with(prefix))
            continue;
        const std::string_view random = name.substr(prefix.size());
        if (std::all_of(random.begin(), random.end(), [](char c) {
                return std::string_view(TEMP_LETTERS).find(c) != std::string_view::npos;
            }))
            return true;
    }
    return false;
}

} // namespace tolvex
