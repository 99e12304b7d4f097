#pragma once
// Palette, fonts and widget styles of the program.

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace tolvex::theme {

inline constexpr const char* BG_DARK = "#0d1117";
inline constexpr const char* BG_PANEL = "#161b22";
inline constexpr const char* BG_CARD = "#1c2330";
inline constexpr const char* BG_INPUT = "#21262d";
inline constexpr const char* BG_ROW_A = "#1c2330";
inline constexpr const char* BG_ROW_B = "#161b22";
inline constexpr const char* ACCENT = "#58a6ff";
inline constexpr const char* ACCENT2 = "#3fb950";
inline constexpr const char* WARN = "#f78166";
inline constexpr const char* GOLD = "#e3b341";
inline constexpr const char* TEXT_MAIN = "#e6edf3";
inline constexpr const char* TEXT_DIM = "#8b949e";
inline constexpr const char* TEXT_HEAD = "#cae8ff";
inline constexpr const char* BORDER = "#30363d";
inline constexpr const char* SEL_BG = "#2d4f7c";
inline constexpr const char* SEARCH_HL = "#f78166";
inline constexpr const char* COLOR_NEW = "#1a3a1a";
inline constexpr const char* COLOR_CONFLICT = "#3a3000";
inline constexpr const char* FG_NEW = "#3fb950";
inline constexpr const char* FG_CONFLICT = "#e3b341";
inline constexpr const char* FG_NORMAL = "#e6edf3";

// A widget with this property set to true draws its text cursor itself; the
// style then gives it a cursor of no width (ui/caret_field.h).
inline constexpr const char* OWN_CARET_PROPERTY = "tolvexOwnCaret";

inline QColor color(const char* hex) { return QColor(QString::fromLatin1(hex)); }

enum FontName {
    FONT_MONO,           // "Consolas" 9, monospaced
    FONT_UI,             // "Segoe UI" 10
    FONT_SMALL,          // "Segoe UI" 9
    FONT_HEAD,           // "Segoe UI" 11 bold
    FONT_TITLE,          // "Segoe UI" 13 bold
    FONT_TABLE_HEADING,  // "Segoe UI" 9 bold
};

// The named font; faces missing on the system are substituted (DejaVu Sans,
// DejaVu Sans Mono), the mono font always stays monospaced.
QFont font(FontName name);
// The user interface face ("Segoe UI" or its substitute) at another size.
QFont ui_font(int point_size, bool bold = false);

// The widget's background filled with the named colour (palette Window).
void fill_background(QWidget* w, const char* color);

// Fusion style, application palette and style sheet. Call once before any
// widget is built.
void apply_theme(QApplication& app);

} // namespace tolvex::theme
