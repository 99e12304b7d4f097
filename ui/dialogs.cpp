#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace tolvex {

void QtDialogs::error(const QString& title, const QString& text)
{
    QMessageBox::critical(parent_, title, text);
}

void QtDialogs::warning(const QString& title, const QString& text)
{
    QMessageBox::warning(parent_, title, text);
}

void QtDialogs::information(const QString& title, const QString& text)
{
    QMessageBox::information(parent_, title, text);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text)
{
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
        == QMessageBox::Yes;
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
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    chooser.setDefaultSuffix(suffix);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

} // namespace tolvex
