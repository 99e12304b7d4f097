#pragma once
// Writing and reading the small files of a test, and what the program's
// own texts look like on this system.

#include "core/sys/folder_writer.h"
#include "core/sys/platform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tolvex::test {

inline void write_file(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes.data(), bytes.size()), bytes.size()) << path.toStdString();
}

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray read_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// The same as text, for tests that compare std::string.
inline std::string read_text(const QString& path)
{
    return read_file(path).toStdString();
}

// `text` as the program writes it on this system: every LF becomes the line
// end of written files (CR LF on Windows).
inline QByteArray with_platform_line_ends(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    out.replace('\n', QByteArrayView(PLATFORM_LINE_END.data(), qsizetype(PLATFORM_LINE_END.size())));
    return out;
}

// `path` as the program names a folder or file it resolved itself: every /
// becomes the separator of resolved paths (\ on Windows).
inline QString with_platform_separators(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char(PREFERRED_SEPARATOR));
}

// Every name in a folder but "." and "..", hidden ones included, in name
// order.
inline QStringList folder_listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names of the files that a folder holds after files were written into
// it under `names` (ASCII), in this order. Where the file system takes names
// that differ only in letter case for one name, a name like an earlier one
// wrote into the file of that one, which keeps its name.
inline QStringList names_after_writing(const QStringList& names)
{
    QStringList held;
    for (const QString& name : names)
        if (std::none_of(held.begin(), held.end(), [&](const QString& earlier) {
                return name_part_matches(name.toStdString(), earlier.toStdString());
            }))
            held << name;
    return held;
}

} // namespace tolvex::test
