/*
 * Builds the program's look: font families chosen by what the system has installed, a dark
 * palette, a Fusion-based proxy style that draws flat scrollbars and gives no cursor to fields
 * that draw their own, and a style sheet made from a template by putting the colour constants and
 * the interface family in place of placeholders. apply_theme installs style, palette, font and
 * sheet on the application. font, ui_font and fill_background serve widgets built later, and each
 * font request looks the family up again.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace tolvex::theme {

namespace {

const char* const UI_FACE = "Segoe UI";
const char* const MONO_FACE = "Consolas";
const char* const UI_SUBSTITUTE = "DejaVu Sans";
const char* const MONO_SUBSTITUTE = "DejaVu Sans Mono";

// The face itself when the system has it, else its substitute.
QString family(const char* face, const char* substitute)
{
    // The font database is queried on every call, and the match ignores case, so an installed
    // "segoe ui" counts as the face.
    const QStringList families = QFontDatabase::families();
    if (families.contains(QString::fromLatin1(face), Qt::CaseInsensitive))
        return QString::fromLatin1(face);
    return QString::fromLatin1(substitute);
}

QString ui_family() { return family(UI_FACE, UI_SUBSTITUTE); }
QString mono_family() { return family(MONO_FACE, MONO_SUBSTITUTE); }

QPalette dark_palette()
{
    QPalette p;
    p.setColor(QPalette::Window, color(BG_DARK));
    p.setColor(QPalette::WindowText, color(TEXT_MAIN));
    p.setColor(QPalette::Base, color(BG_INPUT));
    p.setColor(QPalette::AlternateBase, color(BG_PANEL));
    p.setColor(QPalette::Text, color(TEXT_MAIN));
    p.setColor(QPalette::PlaceholderText, color(TEXT_DIM));
    p.setColor(QPalette::Button, color(BG_INPUT));
    p.setColor(QPalette::ButtonText, color(TEXT_MAIN));
    p.setColor(QPalette::BrightText, color(WARN));
    p.setColor(QPalette::Highlight, color(ACCENT));
    p.setColor(QPalette::HighlightedText, color(BG_DARK));
    p.setColor(QPalette::ToolTipBase, color(BG_PANEL));
    p.setColor(QPalette::ToolTipText, color(TEXT_MAIN));
    p.setColor(QPalette::Link, color(ACCENT));
    p.setColor(QPalette::Light, color(BG_INPUT));
    p.setColor(QPalette::Midlight, color(BG_PANEL));
    p.setColor(QPalette::Mid, color(BORDER));
    p.setColor(QPalette::Dark, color(BG_DARK));
    p.setColor(QPalette::Shadow, color(BG_DARK));
    // Disabled text roles are set after the roles set for every group, so that the all-group
    // settings do not overwrite them. Any other role looks the same when disabled.
    p.setColor(QPalette::Disabled, QPalette::Text, color(TEXT_DIM));
    p.setColor(QPalette::Disabled, QPalette::WindowText, color(TEXT_DIM));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color(TEXT_DIM));
    return p;
}

// Style sheet of the notebook, its tabs, the table views with their
// headings and the menu bar (the scrollbars are drawn by FlatStyle). Everything else is styled where
// it is built.
// Fusion, with flat scrollbars: bar and arrow buttons BG_PANEL, trough and
// border BG_DARK, arrows TEXT_DIM.
class FlatStyle : public QProxyStyle {
public:
    FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Text fields that draw their cursor in a colour of their own
    // (ui/caret_field.h) get no cursor from the style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth) {
            // The widget may be null; the option's style object is tried next, and with neither
            // one the field gets the normal cursor width.
            const QObject* field = widget ? widget : (option ? option->styleObject : nullptr);
            if (field && field->property(OWN_CARET_PROPERTY).toBool())
                return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // Everything but a scrollbar described by a slider option is drawn by Fusion unchanged.
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool horizontal = bar->orientation == Qt::Horizontal;
        // save and restore keep the fills, render hint, pen and brush set here and in
        // draw_arrow_button from leaking into the caller's painter.
        painter->save();
        // The whole bar is filled BG_DARK first, so the 1-pixel inset of the slider and of the
        // buttons leaves a dark border around each.
        painter->fillRect(bar->rect, color(BG_DARK));
        // The geometry comes from the proxied Fusion style; only the drawing is replaced.
        const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (slider.isValid())
            painter->fillRect(slider.adjusted(1, 1, -1, -1), color(BG_PANEL));
        const QRect sub = subControlRect(control, bar, SC_ScrollBarSubLine, widget);
        const QRect add = subControlRect(control, bar, SC_ScrollBarAddLine, widget);
        draw_arrow_button(painter, sub, horizontal ? Qt::LeftArrow : Qt::UpArrow);
        draw_arrow_button(painter, add, horizontal ? Qt::RightArrow : Qt::DownArrow);
        painter->restore();
    }

private:
    static void draw_arrow_button(QPainter* painter, const QRect& rect, Qt::ArrowType arrow)
    {
        // A scrollbar with no arrow buttons yields invalid rectangles, which are not drawn.
        if (!rect.isValid())
            return;
        painter->fillRect(rect.adjusted(1, 1, -1, -1), color(BG_PANEL));
        const QPointF c = QRectF(rect).center();
        // r is a quarter of the shorter side. For a 16 × 16 button, r = 4 gives a triangle 8
        // pixels across its base and 4 pixels from base to tip, centred on the button.
        const qreal r = std::min(rect.width(), rect.height()) / 4.0;
        QPolygonF triangle;
        switch (arrow) {
        case Qt::UpArrow:
            triangle << QPointF(c.x() - r, c.y() + r / 2) << QPointF(c.x() + r, c.y() + r / 2)
                     << QPointF(c.x(), c.y() - r / 2);
            break;
        case Qt::DownArrow:
            triangle << QPointF(c.x() - r, c.y() - r / 2) << QPointF(c.x() + r, c.y() - r / 2)
                     << QPointF(c.x(), c.y() + r / 2);
            break;
        case Qt::LeftArrow:
            triangle << QPointF(c.x() + r / 2, c.y() - r) << QPointF(c.x() + r / 2, c.y() + r)
                     << QPointF(c.x() - r / 2, c.y());
            break;
        // Covers the right arrow and any other arrow type.
        default:
            triangle << QPointF(c.x() - r / 2, c.y() - r) << QPointF(c.x() - r / 2, c.y() + r)
                     << QPointF(c.x() + r / 2, c.y());
            break;
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color(TEXT_DIM));
        painter->drawPolygon(triangle);
    }
};

QString style_sheet()
{
    const QString ui = ui_family();
    QString css = QStringLiteral(R"(
QTabWidget::pane { background: %BG_DARK%; border: none; }
QTabWidget::tab-bar { left: 0px; }
QTabBar { font-family: "%UI%"; font-size: 10pt; }
QTabBar::tab { background: %BG_PANEL%; color: %TEXT_DIM%; border: none; padding: 6px 14px 6px 14px; }
QTabBar::tab:selected { background: %BG_CARD%; color: %ACCENT%; }

QTreeView, QTableView {
  background: %BG_CARD%; color: %TEXT_MAIN%; border: none;
  font-family: "%UI%"; font-size: 9pt;
  selection-background-color: %SEL_BG%; selection-color: %TEXT_MAIN%;
}
QHeaderView { background: %BG_PANEL%; border: none; }
QHeaderView::section {
  background: %BG_PANEL%; color: %TEXT_HEAD%; border: none;
  font-family: "%UI%"; font-size: 9pt; font-weight: bold; padding: 2px 4px;
}
QTableCornerButton::section { background: %BG_PANEL%; border: none; }

QAbstractScrollArea::corner { background: %BG_DARK%; }

QMenuBar { background: %BG_PANEL%; color: %TEXT_MAIN%; border: none; }
QMenuBar::item { background: transparent; padding: 3px 8px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: %ACCENT%; color: %BG_DARK%; }
QMenu { background: %BG_PANEL%; color: %TEXT_MAIN%; border: none; }
QMenu::item { padding: 4px 20px 4px 12px; }
QMenu::item:selected { background: %ACCENT%; color: %BG_DARK%; }
QMenu::item:disabled { color: %TEXT_DIM%; }
QMenu::separator { height: 1px; background: %BORDER%; margin: 3px 0; }
)");
    // Every key is enclosed in percent signs and no hex value contains one, so no replacement can
    // create or break another key, and their order does not matter.
    const std::pair<const char*, const char*> names[] = {
        {"%BG_DARK%", BG_DARK},     {"%BG_PANEL%", BG_PANEL}, {"%BG_CARD%", BG_CARD},
        {"%TEXT_DIM%", TEXT_DIM},   {"%TEXT_MAIN%", TEXT_MAIN}, {"%TEXT_HEAD%", TEXT_HEAD},
        {"%ACCENT%", ACCENT},       {"%SEL_BG%", SEL_BG},     {"%BORDER%", BORDER},
    };
    for (const auto& [key, value] : names)
        css.replace(QLatin1String(key), QLatin1String(value));
    // The interface family is filled in last, inside the quotes that the template already has.
    css.replace(QLatin1String("%UI%"), ui);
    return css;
}

} // namespace

QFont font(FontName name)
{
    // Stays a default QFont if the name is outside the enumerators.
    QFont f;
    switch (name) {
    case FONT_MONO:
        f = QFont(mono_family(), 9);
        // The overview reports align their columns by character count.
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        break;
    case FONT_UI:
        f = QFont(ui_family(), 10);
        break;
    case FONT_SMALL:
        f = QFont(ui_family(), 9);
        break;
    case FONT_HEAD:
        f = QFont(ui_family(), 11, QFont::Bold);
        break;
    case FONT_TITLE:
        f = QFont(ui_family(), 13, QFont::Bold);
        break;
    case FONT_TABLE_HEADING:
        f = QFont(ui_family(), 9, QFont::Bold);
        break;
    }
    return f;
}

QFont ui_font(int point_size, bool bold)
{
    return QFont(ui_family(), point_size, bold ? QFont::Bold : QFont::Normal);
}

void fill_background(QWidget* w, const char* color)
{
    // The widget's own palette is copied so that its other roles stay, and the Window colour shows
    // only because automatic background filling is turned on.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, theme::color(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void apply_theme(QApplication& app)
{
    // The application takes ownership of the style object.
    app.setStyle(new FlatStyle);
    app.setPalette(dark_palette());
    app.setFont(font(FONT_UI));
    app.setStyleSheet(style_sheet());
}

} // namespace tolvex::theme
