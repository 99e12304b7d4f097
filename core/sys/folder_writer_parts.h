#pragma once
// What the POSIX and the Windows folder writer share (folder_writer.cpp).

#include "core/sys/temp_names.h"

#include <cerrno>
#include <string>

namespace tolvex {

// The C library's description of an error number ("No space left on device").
std::string system_text(int error);

// Why a file that its owner keeps read-only is not replaced; `shown` is its
// path as the system shows it.
std::string not_writable_text(const std::string& shown);

// Creates a temporary file of a new random name with `create(name)`, which
// gives a descriptor or -1 with errno set; a name that is taken is passed
// over. The descriptor, with `temp` its name, or -1 with the reason in
// `error`.
template <class Create>
int create_temp_file(Create create, std::string& temp, std::string& error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = random_temp_name();
        const int fd = create(temp);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = system_text(errno);
            return -1;
        }
    }
    error = system_text(EEXIST);
    return -1;
}

} // namespace tolvex
