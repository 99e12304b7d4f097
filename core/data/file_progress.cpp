/*
 * Builds the reading and writing progress lines from one shared format that differs only in its
 * verb.
 */
#include "core/data/file_progress.h"

#include "core/sys/platform.h"

namespace tolvex {

namespace {

std::string progress_text(const char* verb, std::size_t number, std::size_t total, const std::string& path)
{
    // For example, verb "Reading" with 3 and 12 gives "Reading 3 of 12: " followed by base_name of
    // the path.
    return std::string(verb) + ' ' + std::to_string(number) + " of " + std::to_string(total) + ": "
        + base_name(path);
}

} // namespace

std::string reading_progress_text(std::size_t number, std::size_t total, const std::string& path)
{
    return progress_text("Reading", number, total, path);
}

std::string writing_progress_text(std::size_t number, std::size_t total, const std::string& path)
{
    return progress_text("Writing", number, total, path);
}

} // namespace tolvex
