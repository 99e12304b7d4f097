// What the entries of one data file share.

#include "core/model/entry_file.h"

#include "core/sys/platform.h"

namespace tolvex {

// The given path is kept apart only when the file's listed path differs; otherwise path() reads
// the listed path itself. With no separator, name_at_ is 0 and the name is the whole path.
EntryFile::EntryFile(std::string_view path, std::optional<SourceFile> read) : read_(read.has_value())
{
    if (read)
        source_ = std::move(*read);
    if (!read_)
        source_.listed_path = path;
    else if (source_.listed_path != path)
        given_path_ = std::make_unique<const std::string>(path);
    const std::size_t separator = path.find_last_of(PATH_SEPARATORS);
    name_at_ = separator == std::string_view::npos ? 0 : separator + 1;
}

} // namespace tolvex
