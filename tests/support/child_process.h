#pragma once
// Runs a piece of a test in a child process, for faults that the test
// process itself must not suffer: a small file size limit, running out of
// memory, a hang, or running without root rights. POSIX only: on Windows only ChildSetup is
// there, and the tests that need a child are not built.

#include <cstdint>
#include <optional>

namespace tolvex::test {

struct ChildSetup {
    std::optional<std::uint64_t> max_file_size;  // bytes; a write beyond it fails (SIGXFSZ is ignored)
    // Bytes of address space the child may take beyond what it holds when
    // it starts; an allocation beyond them fails.
    std::optional<std::uint64_t> more_address_space;
    // Bytes of address space in all, for a child that goes on to run a
    // program (which starts afresh); an allocation beyond them fails.
    std::optional<std::uint64_t> address_space;
    // Under a bound too, the C library's allocator keeps its own settings
    // (per-thread heaps reserved in advance; see MALLOC_TUNABLES).
    bool default_allocator = false;
    bool drop_root = false;                       // when run as root, go on as user and group "nobody"
    unsigned timeout_seconds = 20;                // the child is ended after this
};

} // namespace tolvex::test

#ifndef _WIN32

#include <csignal>
#include <functional>
#include <string>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvex::test {

// The sanitizers reserve far more address space than the program uses, so
// a bound on it cannot be tried under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool ADDRESS_SPACE_CAN_BE_BOUND = false;
#else
inline constexpr bool ADDRESS_SPACE_CAN_BE_BOUND = true;
#endif

// Bounds the address space of this process to what it holds now and `more`
// bytes; false when that fails. Only the soft limit when `for_now`, so that
// lift_address_space_bound() can lift it again; else for good.
inline bool limit_address_space(std::uint64_t more, bool for_now = false)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    rlimit limit{};
    if (pages <= 0 || getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(static_cast<std::uint64_t>(pages) * sysconf(_SC_PAGESIZE) + more);
    if (!for_now)
        limit.rlim_max = limit.rlim_cur;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Lifts a bound set by limit_address_space(more, true).
inline void lift_address_space_bound()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_AS, &limit);
    }
}

// Sets the file size limit and the user of `setup` in a child that was just
// forked (also one that goes on to run a program); false when that fails.
inline bool limit_child(const ChildSetup& setup)
{
    if (setup.max_file_size) {
        std::signal(SIGXFSZ, SIG_IGN);
        const auto bytes = static_cast<rlim_t>(*setup.max_file_size);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    if (setup.more_address_space && !limit_address_space(*setup.more_address_space))
        return false;
    if (setup.address_space) {
        const auto bytes = static_cast<rlim_t>(*setup.address_space);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return false;
    }
    if (setup.drop_root && geteuid() == 0) {
        constexpr uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            return false;
    }
    return true;
}

// Why a child that runs as user "nobody" (see `ChildSetup::drop_root`)
// could not reach `path`: the first folder above it that not everybody may
// pass through. Empty when the path is reachable, or when the tests do not
// run as root and so never change user.
inline std::string unreachable_for_others(const std::string& path)
{
    if (geteuid() != 0)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return path + " cannot be resolved";
    std::string folder(resolved);
    for (std::size_t slash; (slash = folder.rfind('/')) != std::string::npos;) {
        folder.resize(slash == 0 ? 1 : slash);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return "user nobody cannot enter " + folder;
        if (slash == 0)
            break;
    }
    return {};
}

// What the child writes into `fd` until it ends, or nothing when it did not
// end normally (a crash, the timeout) or could not be set up.
inline std::optional<std::string> child_output(pid_t pid, int fd)
{
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

[[noreturn]] inline void write_and_exit(int fd, const std::string& out)
{
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n <= 0)
            _exit(5);
        done += static_cast<std::size_t>(n);
    }
    _exit(0);
}

// Forks a child that runs `child` with the write end of a pipe (it ends
// the child itself, see write_and_exit); what the child writes there, or
// nothing when it did not end normally (a crash, the timeout) or the pipe or
// the child could not be made.
inline std::optional<std::string> run_with_pipe(const std::function<void(int write_fd)>& child)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
        _exit(3);
    }
    close(fds[1]);
    return child_output(pid, fds[0]);
}

// The text `work` returns in the child, or nothing when the child did not
// end normally (a crash, the timeout) or could not be set up.
inline std::optional<std::string> run_in_child(const std::function<std::string()>& work,
                                               const ChildSetup& setup = {})
{
    return run_with_pipe([&](int fd) {
        alarm(setup.timeout_seconds);
        if (!limit_child(setup))
            _exit(3);
        write_and_exit(fd, work());
    });
}

// A test that must start from a fresh process (one whose memory holds
// nothing that earlier tests freed, as for a bound on its address space)
// runs itself again alone: run_test_alone starts this test program with
// only `test` ("Suite.Name") and `role` in its environment; that run of the
// test finds its role with child_role(), does its part and hands its text
// back with end_child(). The text, or nothing when the run did not end
// normally (a crash, the timeout).
// The C library's allocator set so that large blocks that are freed go back
// to the system at once (it would otherwise keep them for later), and all
// threads share one heap (another thread's heap is reserved in advance), so
// that neither can stand in for a bound on the address space.
inline constexpr const char* MALLOC_TUNABLES = "glibc.malloc.mmap_threshold=131072:glibc.malloc.arena_max=1";

inline constexpr const char* ROLE_VARIABLE = "TOLVEX_TEST_ROLE";
inline constexpr const char* OUTPUT_VARIABLE = "TOLVEX_TEST_OUTPUT";

inline std::optional<std::string> run_test_alone(const std::string& test, const std::string& role,
                                                 unsigned timeout_seconds = 60)
{
    const std::string filter = "--gtest_filter=" + test;
    return run_with_pipe([&](int fd) {
        alarm(timeout_seconds);  // kept across exec
        // The test program's own report is not wanted.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0)
            _exit(3);
        if (setenv(ROLE_VARIABLE, role.c_str(), 1) != 0 ||
            setenv(OUTPUT_VARIABLE, std::to_string(fd).c_str(), 1) != 0 ||
            setenv("GLIBC_TUNABLES", MALLOC_TUNABLES, 1) != 0)
            _exit(3);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
}

// In a run of run_test_alone: the role it was given; else nullptr.
inline const char* child_role()
{
    return std::getenv(ROLE_VARIABLE);
}

// Ends a run of run_test_alone, handing `text` back.
[[noreturn]] inline void end_child(const std::string& text)
{
    const char* fd = std::getenv(OUTPUT_VARIABLE);
    if (!fd)
        _exit(4);
    write_and_exit(std::atoi(fd), text);
}

} // namespace tolvex::test

#endif // _WIN32
