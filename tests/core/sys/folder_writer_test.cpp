// The folder writer's own files: the clean-up at the start of a save takes
// only temporary files of killed saves, and a save that does not end leaves
// no temporary file behind.

#include "core/sys/folder_writer.h"
#include "core/data/file_writer.h"
#include "core/data/readers.h"
#include "core/sys/temp_names.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace tolvex;

namespace {

class FolderWriterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkdir("out"));
        for (const char* name : {"ShipHulls_A.xml", "ShipHulls_B.xml"}) {
            test::write_file(tmp.filePath(name), "<L><ShipHull><DisplaySize>6</DisplaySize></ShipHull></L>");
            const HullList one = parse_shiphull_file(tmp.filePath(name).toStdString());
            hulls.insert(hulls.end(), one.begin(), one.end());
        }
        ASSERT_EQ(hulls.size(), 2u);
    }
    QString out(const QString& name = {}) const { return tmp.filePath("out/" + name); }
    std::string target() const { return out().toStdString(); }

    QTemporaryDir tmp;
    HullList hulls;
};

// The names in a folder, for messages that can be read.
std::string listing(const QString& folder)
{
    return test::folder_listing(folder).join(QLatin1Char(' ')).toStdString();
}

const QByteArray COPY = "<?xml version='1.0' encoding='utf-8'?>\n<L><ShipHull><DisplaySize>6</DisplaySize>"
                        "</ShipHull></L>";

} // namespace

// Only a name of the whole form of a temporary name (the prefix, 8 small
// letters or digits, ".tmp") is taken for a leftover: a user's file of the
// same length, or of a name that only starts or ends alike, stays.
TEST_F(FolderWriterFiles, TheCleanUpRemovesOnlyTemporaryFilesOfKilledSaves)
{
    const QStringList leftovers = {".tolvex-save-abcd1234.tmp", ".tolvex-0a1b2c3d.tmp"};
    const QStringList users = {
        "notes-of-the-user1234.tmp",   // as long as a save's temporary name
        "my-file-abcd1234.tmp",        // as long as an old settings save's one
        ".tolvex-save-abcd1234.tmp.1", ".tolvex-save-efgh5678.TMP", ".tolvex-save-EFGH5678.tmp",
        ".tolvex-save-abcd-123.tmp",   ".tolvex-save-abcd12345.tmp", ".tolvex-save-abcd123.tmp",
        "x.tolvex-save-abcd1234.tmp",
    };
    for (const QString& name : leftovers + users)
        test::write_file(out(name), "kept?");
    // Where names differ only in letter case for the file system, a user's
    // name like another one is that file.
    QStringList kept = test::names_after_writing(leftovers + users);
    for (const QString& name : leftovers)
        kept.removeAll(name);

    const SaveResult r = save_files(hulls, {}, target(), "\n");
    EXPECT_EQ(r.saved, 2);
    QStringList expected = kept + QStringList{"ShipHulls_A.xml", "ShipHulls_B.xml"};
    expected.sort();
    EXPECT_EQ(listing(out()), expected.join(QLatin1Char(' ')).toStdString());
    for (const QString& name : kept)
        EXPECT_EQ(test::read_file(out(name)), "kept?") << name.toStdString();
}

// A save stopped after its first file was staged (the progress callback
// threw before the second) puts nothing in place and leaves no temporary
// file; the files it would have replaced keep their old content.
TEST_F(FolderWriterFiles, AStoppedSaveLeavesNoTemporaryFile)
{
    test::write_file(out("ShipHulls_A.xml"), "old");
    SaveOptions options;
    options.line_end = "\n";
    options.progress = [](std::size_t number, std::size_t, const std::string&) {
        if (number == 2)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(save_files(hulls, {}, target(), options), std::runtime_error);
    EXPECT_EQ(listing(out()), "ShipHulls_A.xml");
    EXPECT_EQ(test::read_file(out("ShipHulls_A.xml")), "old");

    // The same for a writer destroyed without commit.
    {
        FolderWriter writer(target());
        ASSERT_EQ(writer.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
        ASSERT_EQ(writer.stage("ShipHulls_A.xml", "new"), "");
        ASSERT_EQ(writer.stage("ShipHulls_C.xml", "new"), "");
        const QStringList names = test::folder_listing(out());
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const QString& name) {
                      return is_temp_name(name.toStdString());
                  }),
                  2);
    }
    EXPECT_EQ(listing(out()), "ShipHulls_A.xml");
    EXPECT_EQ(test::read_file(out("ShipHulls_A.xml")), "old");
}

// A file whose temporary file cannot be put in place (a folder of its name
// came in the way after it was staged) keeps no temporary file either; the
// other files are put in place.
TEST_F(FolderWriterFiles, AFileThatCannotBePutInPlaceLeavesNoTemporaryFile)
{
    std::vector<std::string> results;
    {
        FolderWriter writer(target());
        ASSERT_EQ(writer.lock(std::chrono::milliseconds(0)), FolderWriter::LockResult::Taken);
        ASSERT_EQ(writer.stage("ShipHulls_A.xml", COPY.toStdString()), "");
        ASSERT_EQ(writer.stage("ShipHulls_B.xml", COPY.toStdString()), "");
        ASSERT_TRUE(QDir(out()).mkdir("ShipHulls_A.xml"));
        results = writer.commit();
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[0], "");
    EXPECT_EQ(results[1], "");
    EXPECT_EQ(listing(out()), "ShipHulls_A.xml ShipHulls_B.xml");
    EXPECT_TRUE(QDir(out("ShipHulls_A.xml")).exists());
    EXPECT_EQ(test::read_file(out("ShipHulls_B.xml")), COPY);
}
