#pragma once
// Writing and reading the small files of a test, and what the program's
// own texts look like on this system.

#include "core/platform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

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

} // namespace tolvex::test
