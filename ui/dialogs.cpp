/*
 * Implements Dialogs with Qt message boxes and choosers, and gives the base class its defaults for
 * the two optional features. Every box goes through show_box, which turns the plain text into rich
 * text with hanging_lines, runs the box modally and reports whether the extra action button was
 * pressed. The base box_with_action falls back to the plain warning or information box and returns
 * false, and the base open_folder shows nothing, so a Dialogs that overrides only the pure methods
 * never takes an action.
 */
#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>

namespace tolvex {

namespace {

// The box's text as rich text: every line of `text` a paragraph of its own
// whose continuation, where the box wraps it, is indented by four digits'
// width, so that it does not read like the next line (one file named per
// line, with a long reason). Blanks stay as typed.
QString hanging_lines(const QString& text, const QFont& font)
{
    // The hanging indent is the width of four zeros in the box's own font.
    const int indent = QFontMetrics(font).horizontalAdvance(QStringLiteral("0000"));
    // A margin-left equal to a negative text-indent puts each paragraph's first line at the left
    // edge and its wrapped lines `indent` pixels in; with an indent of 28, continuations start 28
    // pixels right. pre-wrap keeps runs of blanks.
    const QString paragraph = QStringLiteral("<p style=\"margin: 0px; margin-left: %1px; text-indent: -%1px; "
                                             "white-space: pre-wrap;\">%2</p>");
    QString html;
    for (const QString& line : text.split(QLatin1Char('\n')))
        html += paragraph.arg(indent).arg(line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
    return html;
}

// The box of show_box; `action`, when given, is one more button beside the
// standard ones, and true is given when the user pressed it.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton default_button = QMessageBox::NoButton,
                                     const QString& action = QString(), bool* action_pressed = nullptr)
{
    QMessageBox box(icon, title, QString(), buttons, parent);
    box.setTextFormat(Qt::RichText);
    box.setText(hanging_lines(text, box.font()));
    if (default_button != QMessageBox::NoButton)
        box.setDefaultButton(default_button);
    // With no action text no extra button is added, and the pressed flag below stays false.
    QPushButton* action_button = action.isEmpty() ? nullptr : box.addButton(action, QMessageBox::ActionRole);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    // Which button was pressed is read from clickedButton, because the value of exec() names a
    // standard button only.
    if (action_pressed)
        *action_pressed = action_button && box.clickedButton() == action_button;
    return answer;
}

} // namespace

void QtDialogs::error(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Critical, title, text);
}

void QtDialogs::warning(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Warning, title, text);
}

void QtDialogs::information(const QString& title, const QString& text)
{
    show_box(parent_, QMessageBox::Information, title, text);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text)
{
    // Yes is the default button, so Enter answers yes.
    return show_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool Dialogs::box_with_action(Box kind, const QString& title, const QString& text, const QString&)
{
    if (kind == Box::Warning)
        warning(title, text);
    else
        information(title, text);
    return false;
}

bool Dialogs::open_folder(const QString&) { return false; }

bool QtDialogs::box_with_action(Box kind, const QString& title, const QString& text, const QString& action)
{
    bool pressed = false;
    show_box(parent_, kind == Box::Warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
             QMessageBox::Ok, QMessageBox::Ok, action, &pressed);
    return pressed;
}

bool QtDialogs::open_folder(const QString& folder)
{
    // A relative folder is made absolute first, so that the URL names a full local path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

QString QtDialogs::choose_folder(const QString& title)
{
    return QFileDialog::getExistingDirectory(parent_, title);
}

QString QtDialogs::choose_open_file(const QString& title, const QList<FileFilter>& filters,
                                    const QString& default_ext, const QString& start_dir)
{
    QStringList name_filters;
    for (const FileFilter& f : filters)
        name_filters << QStringLiteral("%1 (%2)").arg(f.name, f.pattern);

    QFileDialog chooser(parent_, title, start_dir);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setNameFilters(name_filters);
    QString suffix = default_ext;
    // The chooser takes its default suffix without the dot, so one leading dot is removed: ".json"
    // becomes "json".
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    chooser.setDefaultSuffix(suffix);
    // Cancelling or closing the chooser gives an empty text, as Dialogs promises.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

} // namespace tolvex
