/*
 * Joins the fixed program name and the build's major version into one string literal at compile
 * time.
 */
#include "ui/program_title.h"

#ifndef TOLVEX_VERSION_MAJOR
#error "TOLVEX_VERSION_MAJOR comes from the build's project version"
#endif

namespace tolvex {

QString program_title() { return QStringLiteral("Tolvex Mod Tool  v" TOLVEX_VERSION_MAJOR); }

} // namespace tolvex
