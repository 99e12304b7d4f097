#include "core/views/unread_files.h"

#include "core/sys/shown_text.h"

namespace tolvex {

std::string unread_files_line(std::size_t count)
{
    return "\u26a0 " + std::to_string(count) + (count == 1 ? " data file" : " data files")
        + " could not be read \u2013 show";
}

std::string unread_files_text(const std::vector<std::string>& problems)
{
    std::string text;
    const std::size_t shown = problems.size() > UNREAD_FILES_SHOWN ? UNREAD_FILES_SHOWN - 1 : problems.size();
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += '\n';
        text += shown_text(problems[i]);
    }
    if (shown < problems.size())
        text += "\n\u2026 and " + std::to_string(problems.size() - shown) + " more";
    return text;
}

} // namespace tolvex
