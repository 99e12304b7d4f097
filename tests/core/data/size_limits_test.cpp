// The size bounds of the files the program reads: a file of exactly the
// bound is read, one byte more is refused before anything is read. The
// files are sparse and take no room on the disk.

#include "core/settings/settings_document.h"
#include "core/sys/source_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace tolvex;

namespace {

void sparse_file(const QString& path, QByteArrayView start, std::uintmax_t size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(start.data(), start.size()), start.size());
    ASSERT_TRUE(f.resize(static_cast<qint64>(size)));
}

// Thrown where the reading asks for the memory of the text: a data file
// got past its bound (2 GiB of memory are not taken for it here).
struct RoomAsked {
    std::size_t size;
};

} // namespace

TEST(SizeLimits, AFileOfExactlyTheBoundIsReadAndOneByteMoreIsNot)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());

    // Data files: "2 GiB or larger" is refused, one byte less is read.
    for (const std::uintmax_t size : {MAX_DATA_FILE_SIZE, MAX_DATA_FILE_SIZE + 1}) {
        SCOPED_TRACE(size);
        const QString path = tmp.filePath(QStringLiteral("ShipHulls_%1.xml").arg(size));
        sparse_file(path, "<HullList>", size);
        std::string problem;
        std::optional<std::size_t> asked;
        try {
            read_source_file(path.toStdString(), [](std::size_t n) -> char* { throw RoomAsked{n}; }, &problem);
        } catch (const RoomAsked& room) {
            asked = room.size;
        }
        if (size == MAX_DATA_FILE_SIZE) {
            EXPECT_EQ(asked, size);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(asked, std::nullopt);
            EXPECT_EQ(problem, "2 GiB or larger; not read");
        }
        QFile::remove(path);
    }

    // The settings file: "larger than 256 MB" is refused, 256 MB are read
    // (and are no JSON document here).
    const std::string too_large = "The settings file is larger than 256 MB.";
    for (const std::uintmax_t size : {MAX_SETTINGS_FILE_SIZE, MAX_SETTINGS_FILE_SIZE + 1}) {
        SCOPED_TRACE(size);
        const QString path = tmp.filePath(QStringLiteral("settings.json"));
        sparse_file(path, "{}", size);
        const ParseResult read = read_settings_file(path.toStdString(), SettingsPart::SettingsOnly);
        if (size == MAX_SETTINGS_FILE_SIZE)
            EXPECT_NE(read.error, too_large);
        else
            EXPECT_EQ(read.error, too_large);
    }
}
