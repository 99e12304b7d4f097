// The platform layer on POSIX systems (core/sys/platform.h).

#include "core/sys/platform.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex {

// The bytes pass through unchanged, so a name that is not UTF-8 still names its file.
std::filesystem::path to_fs_path(std::string_view path) { return std::filesystem::path(std::string(path)); }

std::string from_fs_path(const std::filesystem::path& path) { return path.native(); }

std::vector<std::string> argument_bytes(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void write_text(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

namespace {

FileFacts facts_of(const struct stat& st)
{
    FileFacts facts;
    // Anything neither a regular file nor a folder, such as a pipe or a device, is Other.
    facts.kind = S_ISREG(st.st_mode) ? FileFacts::Kind::Regular
        : S_ISDIR(st.st_mode)        ? FileFacts::Kind::Folder
                                     : FileFacts::Kind::Other;
    if (facts.kind == FileFacts::Kind::Regular)
        facts.size = static_cast<std::uintmax_t>(st.st_size);
#ifdef __APPLE__
    const struct timespec& modified = st.st_mtimespec;
#else
    const struct timespec& modified = st.st_mtim;
#endif
    // Nanoseconds since the epoch: tv_sec 2 with tv_nsec 5 gives 2000000005.
    facts.modified = static_cast<std::int64_t>(modified.tv_sec) * 1'000'000'000 + modified.tv_nsec;
    return facts;
}

} // namespace

FileFacts file_facts(const std::string& path)
{
    struct stat st {};
    // A failed stat, for a missing name or one that cannot be looked at, gives the default Missing
    // facts.
    return ::stat(path.c_str(), &st) == 0 ? facts_of(st) : FileFacts{};
}

struct ReadOnlyFile::Open {
    int fd = -1;
    bool name_is_file = false;  // opened by the name itself, not through a link
    ~Open()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// open_ holds the Open that the constructor made in place; std::launder lets the cast reach that
// object.
ReadOnlyFile::Open& ReadOnlyFile::opened() { return *std::launder(reinterpret_cast<Open*>(open_)); }
const ReadOnlyFile::Open& ReadOnlyFile::opened() const
{
    return *std::launder(reinterpret_cast<const Open*>(open_));
}

ReadOnlyFile::ReadOnlyFile(const std::string& path)
{
    static_assert(sizeof(Open) <= sizeof open_ && alignof(Open) <= alignof(void*));
    // Made before any open, so that the destructor always has an Open to destroy, even when the
    // open fails.
    Open& file = *new (open_) Open;
    // The name itself first: when it is no link, the file is known to be
    // where its name is.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int& fd = file.fd;
    // With O_NOFOLLOW the open fails with ELOOP when the last component is a symbolic link; only
    // then is the name opened again through the link, leaving name_is_file false.
    fd = ::open(path.c_str(), flags | O_NOFOLLOW);
    file.name_is_file = fd >= 0;
    if (fd < 0 && errno == ELOOP)
        fd = ::open(path.c_str(), flags);
    // errno still holds the error of the last open tried.
    if (fd < 0)
        open_error_ = errno;
}

ReadOnlyFile::~ReadOnlyFile() { opened().~Open(); }

FileFacts ReadOnlyFile::facts() const
{
    struct stat st {};
    const int fd = opened().fd;
    // A file that is not open gives the default Missing facts.
    return fd >= 0 && ::fstat(fd, &st) == 0 ? facts_of(st) : FileFacts{};
}

bool ReadOnlyFile::name_is_file() const { return opened().name_is_file; }

std::int64_t ReadOnlyFile::read(char* data, std::size_t size)
{
    for (;;) {
        // Each read asks for at most IO_PIECE bytes; one interrupted by a signal is retried, and
        // any other result, a short read included, is returned as it is.
        const ssize_t n = ::read(opened().fd, data, std::min(size, IO_PIECE));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace tolvex
