/*
 * Builds the version text from the given program version and the version numbers that Qt and expat
 * report at run time.
 */
#include "core/versions.h"

#include <QtGlobal>

#include <expat.h>

namespace tolvex {

std::string version_text(std::string_view program_version)
{
    const XML_Expat_Version expat = XML_ExpatVersionInfo();
    return "tolvex-mod-tool " + std::string(program_version) + "\nQt " + qVersion() + "\nexpat " +
           std::to_string(expat.major) + "." + std::to_string(expat.minor) + "." + std::to_string(expat.micro) +
           "\n";
}

} // namespace tolvex
