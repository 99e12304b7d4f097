// What a save meets in its target folder: links, the longest names, a
// second save at the same time, and a save killed at any moment.

#include "core/data/analysis.h"
#include "core/data/file_writer.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tolvex;
using tolvex::test::folder_listing;
using tolvex::test::read_file;
using tolvex::test::write_file;

namespace {

QByteArray hull_file(const std::string& name, int size)
{
    return QByteArray::fromStdString("<HullList>\n  <ShipHull>\n    <Name>" + name + "</Name>\n    <DisplaySize>"
                                     + std::to_string(size) + "</DisplaySize>\n  </ShipHull>\n</HullList>");
}

[[maybe_unused]] QByteArray written(const QByteArray& source_text)
{
    return "<?xml version='1.0' encoding='utf-8'?>\n" + source_text;
}

class TargetFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
    }
    QString src(const QString& name = {}) const { return tmp.filePath(name.isEmpty() ? "src" : "src/" + name); }
    QString out(const QString& name = {}) const { return tmp.filePath(name.isEmpty() ? "out" : "out/" + name); }

    // The entries of the source files written from `files` (name, text),
    // each ship hull with the new value 2.
    HullList analysed(const std::vector<std::pair<QString, QByteArray>>& files)
    {
        for (const auto& [name, text] : files)
            write_file(src(name), text);
        const std::optional<DataFiles> found = find_data_files(src().toStdString());
        HullList hulls = found ? read_data_files(*found).hulls : HullList{};
        for (HullEntry& e : hulls)
            e.new_value = 2;
        return hulls;
    }

    QTemporaryDir tmp;
};

} // namespace

#ifndef _WIN32  // links, file modes: POSIX only
// A name in the target folder is replaced, whatever stands there: a link is
// replaced by the new file and never written through, so the file it points
// to (here a source file) stays as it was.
TEST_F(TargetFolder, ALinkInTheTargetIsReplacedAndWhatItPointsToStaysAsItWas)
{
    const QByteArray source_text = hull_file("B", 10);
    const HullList hulls = analysed({{"ShipHulls_B.xml", source_text}});
    ASSERT_EQ(hulls.size(), 1u);
    ASSERT_TRUE(QDir(tmp.path()).mkpath("elsewhere"));
    struct Case {
        const char* what;
        std::function<void(const QString& target)> place;
    };
    const Case cases[] = {
        {"a link to the source file", [&](const QString& t) { ASSERT_TRUE(QFile::link("../src/ShipHulls_B.xml", t)); }},
        {"a dangling link", [&](const QString& t) { ASSERT_TRUE(QFile::link("../src/missing.xml", t)); }},
        {"a link to a folder", [&](const QString& t) { ASSERT_TRUE(QFile::link("../elsewhere", t)); }},
        {"a hard link to the source file",
         [&](const QString& t) { ASSERT_EQ(::link(QFile::encodeName(src("ShipHulls_B.xml")), QFile::encodeName(t)), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = out("ShipHulls_B.xml");
        QFile::remove(target);
        c.place(target);

        const SaveResult r = save_files(hulls, {}, out().toStdString(), "\n");
        EXPECT_EQ(r.saved, 1);
        EXPECT_TRUE(r.failures.empty()) << r.failures.front();
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(read_file(target), written(hull_file("B", 2)));
        EXPECT_EQ(read_file(src("ShipHulls_B.xml")), source_text);
        EXPECT_TRUE(folder_listing(tmp.filePath("elsewhere")).isEmpty());
        EXPECT_EQ(folder_listing(out()), QStringList{"ShipHulls_B.xml"});
    }
}

// Every name the file system takes (up to 255 bytes here) is written and
// then replaced; the replaced file keeps its permissions.
TEST_F(TargetFolder, TheLongestNamesAreReplacedLikeAnyOther)
{
    for (const int length : {249, 255}) {
        SCOPED_TRACE(length);
        const QString name = "ShipHulls_" + QString(length - 14, QChar('x')) + ".xml";
        ASSERT_EQ(QFile::encodeName(name).size(), length);
        QDir(src()).removeRecursively();
        QDir(out()).removeRecursively();
        ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
        HullList hulls = analysed({{name, hull_file("L", 10)}});
        ASSERT_EQ(hulls.size(), 1u);

        ASSERT_EQ(save_files(hulls, {}, out().toStdString(), "\n").saved, 1);
        ASSERT_EQ(chmod(QFile::encodeName(out(name)).constData(), 0640), 0);
        hulls[0].new_value = 3;
        const SaveResult again = save_files(hulls, {}, out().toStdString(), "\n");
        EXPECT_EQ(again.saved, 1);
        EXPECT_TRUE(again.failures.empty()) << again.failures.front();
        EXPECT_EQ(read_file(out(name)), written(hull_file("L", 3)));
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(out(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(folder_listing(out()), QStringList{name});
    }
}

#endif

// While one save holds the target folder, a second one waits briefly, then
// writes nothing and says why. Once the first save has ended, the second
// goes through.
TEST_F(TargetFolder, ASecondSaveIntoTheSameFolderWaitsThenWritesNothing)
{
    const HullList hulls = analysed({{"ShipHulls_A.xml", hull_file("A", 10)}});
    write_file(out("ShipHulls_A.xml"), "old copy");
    SaveOptions options;
    options.line_end = "\n";
    options.lock_wait = std::chrono::milliseconds(200);

    auto holder = std::make_unique<FolderWriter>(out().toStdString());
    ASSERT_EQ(holder->lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
    const auto start = std::chrono::steady_clock::now();
    const SaveResult busy = save_files(hulls, {}, out().toStdString(), options);
    EXPECT_GE(std::chrono::steady_clock::now() - start, options.lock_wait);
    EXPECT_EQ(busy.busy, "Another save is writing into this folder; nothing was written.");
    EXPECT_EQ(busy.saved, 0);
    EXPECT_TRUE(busy.failures.empty());
    EXPECT_EQ(read_file(out("ShipHulls_A.xml")), "old copy");

    holder.reset();
    EXPECT_EQ(folder_listing(out()), QStringList{"ShipHulls_A.xml"});
    const SaveResult r = save_files(hulls, {}, out().toStdString(), options);
    EXPECT_TRUE(r.busy.empty());
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(folder_listing(out()), QStringList{"ShipHulls_A.xml"});
}

// A folder that cannot be locked is not written into: the reason is told.
TEST_F(TargetFolder, AFolderThatCannotBeLockedIsNotWritten)
{
    const HullList hulls = analysed({{"ShipHulls_A.xml", hull_file("A", 10)}});
    FolderWriter missing(out("missing").toStdString());
    EXPECT_EQ(missing.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Failed);
    EXPECT_EQ(missing.lock_error(), std::generic_category().message(ENOENT));
    EXPECT_EQ(missing.stage("ShipHulls_A.xml", "text"), std::generic_category().message(ENOENT));
#ifndef _WIN32
    // A folder that its user may write but not read: run as a user without
    // root rights, for whom the mode counts.
    if (const std::string why = test::unreachable_for_others(QFile::encodeName(tmp.path()).toStdString());
        !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(out()).constData(), 0333), 0);
    test::ChildSetup no_root;
    no_root.drop_root = true;
    const std::string target = out().toStdString();
    const std::optional<std::string> report = test::run_in_child(
        [&] {
            const SaveResult r = save_files(hulls, {}, target, "\n");
            return std::to_string(r.saved) + " " + r.busy;
        },
        no_root);
    ASSERT_EQ(chmod(QFile::encodeName(out()).constData(), 0755), 0);
    EXPECT_EQ(report, "0 The target folder cannot be locked, so nothing was written: "
                          + std::generic_category().message(EACCES));
    EXPECT_TRUE(folder_listing(out()).isEmpty());
#endif
}

#ifndef _WIN32  // processes killed by fork and kill: POSIX only
// A lock held by a process that was killed is gone with it.
TEST_F(TargetFolder, ALockHeldByAKilledProcessDoesNotBlock)
{
    const HullList hulls = analysed({{"ShipHulls_A.xml", hull_file("A", 10)}});
    const std::string folder = out().toStdString();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FolderWriter holder(folder);
        if (holder.lock(std::chrono::milliseconds(0)) == FolderWriter::LockResult::Taken)
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    SaveOptions options;
    options.lock_wait = std::chrono::milliseconds(0);
    const SaveResult r = save_files(hulls, {}, folder, options);
    EXPECT_TRUE(r.busy.empty()) << r.busy;
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(folder_listing(out()), QStringList{"ShipHulls_A.xml"});
}

// A folder path of `length` bytes below `base`, made of long folder names.
QString long_folder(const QString& base, int length)
{
    QString path = base;
    while (path.size() < length) {
        const int room = length - static_cast<int>(path.size()) - 1;
        // A last name of at least 10 letters; every name at most 255 bytes.
        const int name = room > 255 ? std::min(250, room - 10) : room;
        path += "/" + QString(name, QChar('d'));
    }
    return path;
}

// Saves at the same time into one folder, from several processes, one at a
// time: each writes all of its files or, when it waits too long, none; a
// temporary file of one is never taken for a leftover by another. The last
// one's files are all there, whole. Also at a path close to the longest
// the system takes, where the lock must still be held.
TEST_F(TargetFolder, SavesAtTheSameTimeTakeTheFolderInTurn)
{
    constexpr int FILES = 10;
    constexpr int WRITERS = 3;
    constexpr int ROUNDS = 5;
    std::vector<std::pair<QString, QByteArray>> sources;
    const std::string padding(4000, 'p');
    for (int i = 0; i < FILES; ++i)
        sources.emplace_back(QString("ShipHulls_%1.xml").arg(i), hull_file(padding, 10 + i));
    const HullList hulls = analysed(sources);
    ASSERT_EQ(hulls.size(), static_cast<std::size_t>(FILES));

    // 4078 bytes: a name of 17 bytes in that folder would be too long for a
    // path; the data files' names of 15 bytes are not.
    for (const int length : {0, 4078}) {
        SCOPED_TRACE(length);
        const QString folder = length == 0 ? out() : long_folder(out(), length);
        const std::string target = QFile::encodeName(folder).toStdString();
        ASSERT_TRUE(length == 0 || static_cast<int>(target.size()) == length) << target.size();
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<pid_t> writers;
        for (int w = 0; w < WRITERS; ++w) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                alarm(60);
                HullList mine = hulls;
                for (HullEntry& e : mine)
                    e.new_value = 100 + w;
                SaveOptions options;
                options.line_end = "\n";
                options.lock_wait = std::chrono::milliseconds(30000);
                for (int round = 0; round < ROUNDS; ++round) {
                    const SaveResult r = save_files(mine, {}, target, options);
                    if (r.saved != FILES || !r.failures.empty() || !r.busy.empty())
                        _exit(1);
                }
                _exit(0);
            }
            writers.push_back(pid);
        }
        for (const pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed or was mixed";
        }
        const QByteArray first = read_file(folder + "/" + sources[0].first);
        QStringList names;
        for (const auto& [name, text] : sources) {
            names << name;
            EXPECT_EQ(read_file(folder + "/" + name), first) << name.toStdString();
        }
        EXPECT_EQ(folder_listing(folder), names);

        // The lock is held at that length as well.
        FolderWriter holder(target);
        ASSERT_EQ(holder.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
        SaveOptions options;
        options.lock_wait = std::chrono::milliseconds(0);
        EXPECT_FALSE(save_files(hulls, {}, target, options).busy.empty());
    }
}

// A save killed at any moment leaves every target file whole: its old
// content or its new one. The next save clears the temporary files it
// left and writes every file.
TEST_F(TargetFolder, ASaveKilledAtAnyMomentLeavesOnlyWholeFiles)
{
    constexpr int FILES = 24;
    std::vector<std::pair<QString, QByteArray>> sources;
    const std::string padding(20000, 'p');  // files large enough to be caught half written
    for (int i = 0; i < FILES; ++i)
        sources.emplace_back(QString("ShipHulls_%1.xml").arg(i, 2, 10, QChar('0')), hull_file(padding, 10 + i));
    HullList hulls = analysed(sources);
    ASSERT_EQ(hulls.size(), static_cast<std::size_t>(FILES));
    for (const auto& [name, text] : sources)
        write_file(out(name), "old copy");
    // Two saves by turns, so that every kill meets one under way.
    HullList other = hulls;
    for (HullEntry& e : other)
        e.new_value = 3;
    const QByteArray first_text = written(hull_file(padding, 2));
    const QByteArray second_text = written(hull_file(padding, 3));

    std::mt19937 dice(17);
    std::uniform_int_distribution<int> delay_us(0, 150000);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(20);
            for (;;) {
                save_files(hulls, {}, out().toStdString(), "\n");
                save_files(other, {}, out().toStdString(), "\n");
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(dice)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        for (const auto& [name, text] : sources) {
            const QByteArray now = read_file(out(name));
            EXPECT_TRUE(now == "old copy" || now == first_text || now == second_text)
                << "round " << round << ", " << name.toStdString() << ": " << now.size() << " bytes";
        }
    }

    const SaveResult r = save_files(hulls, {}, out().toStdString(), "\n");
    EXPECT_TRUE(r.busy.empty()) << r.busy;
    EXPECT_EQ(r.saved, FILES);
    QStringList names;
    for (const auto& [name, text] : sources) {
        names << name;
        EXPECT_EQ(read_file(out(name)), first_text);
    }
    EXPECT_EQ(folder_listing(out()), names);
}
#endif // _WIN32

// Writers of one process take a folder in turn as those of several
// processes do: never two at once, each within its wait. When all are done
// the folder holds their files and nothing else, no lock file either; also
// where a save that was killed left one (the system let its lock go).
TEST_F(TargetFolder, WritersTakeTheFolderInTurnAndLeaveNothingBehind)
{
    constexpr int WRITERS = 4;
    constexpr int ROUNDS = 20;
#ifdef _WIN32  // only there does the lock have a file of its own
    write_file(out(SAVE_LOCK_NAME), "");
#endif
    const std::string target = QFile::encodeName(out()).toStdString();
    std::atomic<int> holders{0};
    std::atomic<int> most{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w)
        writers.emplace_back([&, w] {
            for (int round = 0; round < ROUNDS; ++round) {
                FolderWriter writer(target);
                if (writer.lock(std::chrono::milliseconds(30000)) != FolderWriter::LockResult::Taken) {
                    ++failures;
                    return;
                }
                const int now = ++holders;
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                const std::string name = "ShipHulls_" + std::to_string(w) + ".xml";
                if (!writer.stage(name, std::to_string(round)).empty() || writer.commit() != std::vector<std::string>{""})
                    ++failures;
                --holders;
            }
        });
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(most, 1) << "two writers held the folder at once";
    QStringList names;
    for (int w = 0; w < WRITERS; ++w) {
        names << QString("ShipHulls_%1.xml").arg(w);
        EXPECT_EQ(read_file(out(names.back())), QByteArray::number(ROUNDS - 1));
    }
    EXPECT_EQ(folder_listing(out()), names);
}
