#pragma once
// The program's name with its major version, as the window title, the
// header and the About box show it: "Tolvex Mod Tool  v7". The version is
// the build's project version.

#include <QString>

namespace tolvex {

QString program_title();

} // namespace tolvex
