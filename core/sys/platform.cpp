// The platform's rules that are written alike for every system; the
// system calls are in platform_posix.cpp and platform_windows.cpp (CMake
// builds the one of the system).

#include "core/sys/platform.h"

#include <algorithm>

namespace tolvex {

namespace {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool name_part_matches(std::string_view part, std::string_view pattern)
{
    if constexpr (!NAMES_IGNORE_CASE)
        return part == pattern;
    return std::equal(part.begin(), part.end(), pattern.begin(), pattern.end(),
                      [](char a, char b) { return fold_ascii(a) == fold_ascii(b); });
}

} // namespace tolvex
