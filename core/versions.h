#pragma once
// What a user names when reporting a problem: the program's version and
// the versions of the Qt and expat libraries it runs with.

#include <string>
#include <string_view>

namespace tolvex {

// "tolvex-mod-tool {program}\nQt {version}\nexpat {version}\n", with the
// versions of the libraries loaded, not of those built against.
std::string version_text(std::string_view program_version);

} // namespace tolvex
