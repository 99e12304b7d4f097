#pragma once
// The rules that differ between Windows and other systems, kept in one
// place: line ends of written files, path separators, whether the file
// system compares names without letter case, how a path text names a file,
// the console, and the system calls that read a file. Written alike for
// every system in platform.cpp; the system calls in platform_posix.cpp and
// platform_windows.cpp, of which CMake builds the one of the system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

#ifdef _WIN32
inline constexpr std::string_view PLATFORM_LINE_END = "\r\n";
inline constexpr std::string_view PATH_SEPARATORS = "/\\";
inline constexpr char PREFERRED_SEPARATOR = '\\';  // the one resolved paths use
#else
inline constexpr std::string_view PLATFORM_LINE_END = "\n";
inline constexpr std::string_view PATH_SEPARATORS = "/";
inline constexpr char PREFERRED_SEPARATOR = '/';
#endif

// Whether the file system takes names that differ only in letter case for
// the same name (Windows and macOS do, by default).
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool NAMES_IGNORE_CASE = true;
#else
inline constexpr bool NAMES_IGNORE_CASE = false;
#endif

// The most one read or write of a file asks the system for: 1 GiB, which
// fits the int that Windows' calls take.
inline constexpr std::size_t IO_PIECE = std::size_t{1} << 30;

inline bool is_path_separator(char c) { return PATH_SEPARATORS.find(c) != std::string_view::npos; }

// Last path component by the platform's rules: after the last "/", on
// Windows also after the last "\\" (elsewhere a backslash is part of a name).
inline std::string base_name(std::string_view path)
{
    const auto sep = path.find_last_of(PATH_SEPARATORS);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// Whether a part of a file name is the ASCII text `pattern` (a fixed part of
// a name pattern) the way the file system compares names.
bool name_part_matches(std::string_view part, std::string_view pattern);

// Paths are kept as the bytes the system names files with: a name that is
// not UTF-8 text is still a name (on Windows they are UTF-8 text; bytes that
// are not, and names that are no valid UTF-16, take U+FFFD in their place
// instead of ending the program).
std::filesystem::path to_fs_path(std::string_view path);
std::string from_fs_path(const std::filesystem::path& path);

// The command line's arguments as the bytes of what they name: argv itself,
// except on Windows, where argv holds the system's code page and the UTF-8 of
// the wide command line is taken instead.
std::vector<std::string> argument_bytes(int argc, char** argv);

// Writes UTF-8 text to `to`: on a Windows console as the UTF-16 text it
// stands for (the C runtime would read its bytes in the locale's code page),
// elsewhere byte for byte.
void write_text(std::FILE* to, std::string_view text);

// Whether `stream` writes to a terminal (a console on Windows), where the
// program may show what a script should not get, such as a progress line.
bool is_terminal(std::FILE* stream);

// While it lives, the console of a command line program shows what the
// program prints: on Windows the console's output code page becomes UTF-8
// and its terminal sequences (the progress line's "erase to the end") take
// effect, and both are set back at the end; elsewhere nothing changes.
class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

private:
    unsigned previous_code_page_ = 0;  // 0: nothing to set back
    unsigned long previous_modes_[2] = {};
    bool modes_changed_[2] = {};  // stdout, stderr
};

// What the system tells of a file, links followed: its kind and, for a
// regular file, its size, with the time of its last change.
struct FileFacts {
    enum class Kind { Missing, Regular, Folder, Other };
    Kind kind = Kind::Missing;  // also for what cannot be looked at
    std::uintmax_t size = 0;    // regular files only
    std::int64_t modified = 0;  // ticks of the file system clock
};

// One look at what a path names; nothing is opened for it.
FileFacts file_facts(const std::string& path);

// A file opened for reading by the system's own calls, by the bytes of its
// name. The open does not block (a pipe put in a file's place must not hang
// it) and the file is not passed on to child programs.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // 0 when open, else the error number of the failed open.
    int open_error() const { return open_error_; }
    // Whether what was opened is a regular file.
    bool is_regular() const { return facts().kind == FileFacts::Kind::Regular; }
    // What the system tells of the open file (Missing when not open).
    FileFacts facts() const;
    // True when the name is known to be the file itself, not a link to it
    // (so that its folder's resolved path joined with the name is the
    // file's); false when the open went through a link, or the system does
    // not tell.
    bool name_is_file() const;
    // Reads up to `size` bytes into `data`: how many were read, 0 at the end
    // of the file, -1 on failure with the error number left in errno.
    std::int64_t read(char* data, std::size_t size);

private:
    // What the system keeps of the open file: its descriptor and what that
    // system's calls need besides. Each system's platform file defines it
    // and makes it in `open_`, in place: opening a file allocates nothing.
    struct Open;
    Open& opened();
    const Open& opened() const;
    alignas(void*) unsigned char open_[5 * sizeof(void*)];
    int open_error_ = 0;
};

} // namespace tolvex
