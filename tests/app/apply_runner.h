#pragma once
// Runs the real program's apply command as a child process, without a
// display, and collects what it printed.

#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvex::test {

struct ApplyRun {
    int status = -1;  // exit status; -1 when the program did not end normally
    QString out;      // stdout, as UTF-8
    QString err;      // stderr, as UTF-8
};

// "tolvex-mod-tool apply {args}" with no display in its environment, and
// with the file size limit and the user of `setup` (its timeout is not used).
// A run as another user starts a copy of the program in a folder that
// everybody can enter, since the build folder may lie below a private one.
ApplyRun run_apply(const QStringList& args, const ChildSetup& setup = {});

#ifndef _WIN32
// The same with arguments given as bytes, which need not be UTF-8 text
// (a QString argument always is). POSIX only.
ApplyRun run_apply_bytes(const std::vector<QByteArray>& args);

// What run_apply_held_at_save does when the program comes to its save.
struct SaveWait {
    // Bytes of address space the program may take beyond what it holds
    // when it comes to the save; none: no bound.
    std::optional<std::uint64_t> more_address_space;
    // Set by the run: the most address space the program held until then,
    // in bytes; 0 when it never came to the save.
    std::uint64_t peak = 0;
};

// "tolvex-mod-tool apply {args}" as run_apply, while this process holds the
// save lock of the folder `target` (which must exist), and with the C
// library's allocator set as for a bound (MALLOC_TUNABLES). When the
// program has opened that folder to wait for the lock, it is measured and
// bounded as `wait` says; then the lock is let go and the program saves.
// POSIX only.
ApplyRun run_apply_held_at_save(const QStringList& args, const QString& target, SaveWait& wait);

// The least address space under which "tolvex-mod-tool apply --version"
// runs, to 1 MiB: what the program takes to start (its libraries). 0 when
// it cannot be started. POSIX only.
std::uint64_t program_start_address_space();
#endif

// Why a run as user "nobody" cannot work with the files below `folder`:
// the program copy could not be made, or a folder above `folder` is closed
// to other users. Empty when it can, or when the tests never change user.
QString other_user_blocker(const QString& folder);

} // namespace tolvex::test
