/*
 * Hides platform differences in name comparison, path conversion and a read-only file handle.
 * Names compare byte for byte, or with ASCII letters folded when NAMES_IGNORE_CASE is set. Paths
 * travel as UTF-8 strings; on Windows they convert through u8string, elsewhere the bytes pass as
 * they are. ReadOnlyFile opens in its constructor, keeps errno on failure and closes in its
 * destructor. One read returns at most READ_PIECE bytes, so callers loop for more.
 */
#include "core/platform.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tolvex {

namespace {

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The most one read asks for: a whole int on Windows, 1 GiB elsewhere.
constexpr std::size_t READ_PIECE = std::size_t{1} << 30;

} // namespace

bool name_part_matches(std::string_view part, std::string_view pattern)
{
    if constexpr (!NAMES_IGNORE_CASE)
        return part == pattern;
    // The four-iterator form gives false for differing lengths; non-ASCII bytes must match
    // exactly.
    return std::equal(part.begin(), part.end(), pattern.begin(), pattern.end(),
                      [](char a, char b) { return fold_ascii(a) == fold_ascii(b); });
}

std::filesystem::path to_fs_path(std::string_view path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(std::string(path));
#endif
}

std::string from_fs_path(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

#ifdef _WIN32

ReadOnlyFile::ReadOnlyFile(const std::string& path)
{
    // By the UTF-16 name: the narrow calls would take the name in the
    // system's code page.
    fd_ = ::_wopen(to_fs_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0)
        open_error_ = errno;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::_close(fd_);
}

bool ReadOnlyFile::is_regular() const
{
    struct _stat64 st {};
    return fd_ >= 0 && ::_fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

std::int64_t ReadOnlyFile::read(char* data, std::size_t size)
{
    return ::_read(fd_, data, static_cast<unsigned>(std::min(size, READ_PIECE)));
}

#else

ReadOnlyFile::ReadOnlyFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, which is_regular can then report
    // as not a regular file.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        open_error_ = errno;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReadOnlyFile::is_regular() const
{
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t ReadOnlyFile::read(char* data, std::size_t size)
{
    // Retries reads interrupted by a signal; otherwise gives the byte count, 0 at end of file, or
    // -1.
    for (;;) {
        const ssize_t n = ::read(fd_, data, std::min(size, READ_PIECE));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

#endif

} // namespace tolvex
