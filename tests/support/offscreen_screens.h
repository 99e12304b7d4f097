#pragma once
// The screens of Qt's offscreen platform for the widget tests and the
// README's pictures: a large primary screen, on which the main window opens
// at its full size, and two small ones beside it, for the tests of a window
// on a small screen. Without them the platform has one screen of 800 × 800
// pixels, smaller than the window.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tolvex::test {

// A 1920 × 1080 screen at 150 % scaling: 1280 × 720 pixels for the program.
inline constexpr const char* LAPTOP_SCREEN = "laptop";
// Smaller than the main window's minimum size.
inline constexpr const char* TINY_SCREEN = "tiny";

// Sets QT_QPA_PLATFORM to the offscreen platform with these screens. Call it
// before the QApplication is made; the configuration file lives until the
// program ends.
inline void use_offscreen_screens()
{
    static const char* const CONFIG = R"({
  "windowFrameMargins": true,
  "screens": [
    {"name": "desktop", "x": 0, "y": 0, "width": 2560, "height": 1440},
    {"name": "laptop", "x": 2560, "y": 0, "width": 1280, "height": 720},
    {"name": "tiny", "x": 3840, "y": 0, "width": 800, "height": 560}
  ]
})";
    // The platform's arguments are separated by colons, so the file is named
    // by a path relative to the working folder where that is possible (a
    // Windows drive letter would end the argument); otherwise it is made in
    // the working folder itself.
    static QTemporaryDir in_temp;
    QString path = QDir::current().relativeFilePath(in_temp.filePath(QStringLiteral("screens.json")));
    if (!in_temp.isValid() || path.contains(QLatin1Char(':'))) {
        static QTemporaryDir in_working(QDir::current().filePath(QStringLiteral("offscreen-XXXXXX")));
        path = QDir::current().relativeFilePath(in_working.filePath(QStringLiteral("screens.json")));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CONFIG) < 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

} // namespace tolvex::test
