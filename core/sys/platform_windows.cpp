// The platform layer on Windows (core/sys/platform.h).

#include "core/sys/platform.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX  // std::min below, not the macro
#endif
#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace tolvex {

namespace {

// UTF-8 to UTF-16 and back by the system's calls, which put U+FFFD in the
// place of what is not valid (the standard library's conversions throw).
std::wstring wide_of(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::wstring out(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
                     L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()));
    return out;
}

std::string utf8_of(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::string out(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

} // namespace

std::filesystem::path to_fs_path(std::string_view path) { return std::filesystem::path(wide_of(path)); }

std::string from_fs_path(const std::filesystem::path& path) { return utf8_of(path.native()); }

std::vector<std::string> argument_bytes(int argc, char** argv)
{
    std::vector<std::string> out;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        if (count == argc)
            for (int i = 0; i < count; ++i)
                out.push_back(utf8_of(wide[i]));
        ::LocalFree(wide);
    }
    if (out.empty())  // the command line and argv disagree: argv as it is
        out.assign(argv, argv + argc);
    return out;
}

namespace {

// The console behind `to`, or nullptr when it writes to a file or a pipe.
HANDLE console_of(std::FILE* to)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(to)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

void write_text(std::FILE* to, std::string_view text)
{
    if (HANDLE console = console_of(to)) {
        std::fflush(to);
        const std::wstring wide = wide_of(text);
        DWORD written = 0;
        ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), to);
}

ConsoleOutput::ConsoleOutput()
{
    const UINT current = ::GetConsoleOutputCP();  // 0 without a console
    if (current != 0 && current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        previous_code_page_ = current;
    std::FILE* const streams[2] = {stdout, stderr};
    for (int i = 0; i < 2; ++i) {
        HANDLE console = console_of(streams[i]);
        DWORD mode = 0;
        if (console && ::GetConsoleMode(console, &mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
            && ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            previous_modes_[i] = mode;
            modes_changed_[i] = true;
        }
    }
}

ConsoleOutput::~ConsoleOutput()
{
    std::FILE* const streams[2] = {stdout, stderr};
    for (int i = 0; i < 2; ++i)
        if (modes_changed_[i])
            if (HANDLE console = console_of(streams[i]))
                ::SetConsoleMode(console, previous_modes_[i]);
    if (previous_code_page_ != 0)
        ::SetConsoleOutputCP(previous_code_page_);
}

bool is_terminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

FileFacts file_facts(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path p = to_fs_path(path);
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    FileFacts facts;
    if (ec || !fs::exists(status))
        return facts;
    facts.kind = fs::is_regular_file(status) ? FileFacts::Kind::Regular
        : fs::is_directory(status)           ? FileFacts::Kind::Folder
                                             : FileFacts::Kind::Other;
    if (facts.kind == FileFacts::Kind::Regular) {
        const std::uintmax_t size = fs::file_size(p, ec);
        facts.size = ec ? 0 : size;
    }
    const fs::file_time_type modified = fs::last_write_time(p, ec);
    facts.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
    return facts;
}

struct ReadOnlyFile::Open {
    int fd = -1;
    std::string path;  // the time of the last change is looked up by name, as file_facts does
    ~Open()
    {
        if (fd >= 0)
            ::_close(fd);
    }
};

ReadOnlyFile::Open& ReadOnlyFile::opened() { return *std::launder(reinterpret_cast<Open*>(open_)); }
const ReadOnlyFile::Open& ReadOnlyFile::opened() const
{
    return *std::launder(reinterpret_cast<const Open*>(open_));
}

ReadOnlyFile::ReadOnlyFile(const std::string& path)
{
    static_assert(sizeof(Open) <= sizeof open_ && alignof(Open) <= alignof(void*));
    // Copied before the open, so that a copy that fails leaves nothing open.
    std::string name = path;
    const std::filesystem::path wide = to_fs_path(path);
    Open& file = *new (open_) Open;
    // By the UTF-16 name: the narrow calls would take the name in the
    // system's code page.
    file.fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (file.fd < 0)
        open_error_ = errno;
    else
        file.path = std::move(name);
}

ReadOnlyFile::~ReadOnlyFile() { opened().~Open(); }

FileFacts ReadOnlyFile::facts() const
{
    struct _stat64 st {};
    const Open& file = opened();
    if (file.fd < 0 || ::_fstat64(file.fd, &st) != 0)
        return {};
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        FileFacts facts;
        facts.kind = (st.st_mode & _S_IFMT) == _S_IFDIR ? FileFacts::Kind::Folder : FileFacts::Kind::Other;
        return facts;
    }
    // The time as file_facts gives it, so that both compare.
    FileFacts facts = file_facts(file.path);
    facts.kind = FileFacts::Kind::Regular;
    facts.size = static_cast<std::uintmax_t>(st.st_size);
    return facts;
}

// Windows does not tell whether a name is a link when it opens the file.
bool ReadOnlyFile::name_is_file() const { return false; }

std::int64_t ReadOnlyFile::read(char* data, std::size_t size)
{
    return ::_read(opened().fd, data, static_cast<unsigned>(std::min(size, IO_PIECE)));
}

} // namespace tolvex
