// Commands of the overview tab: Analyze, Preview, Recalculate, Reset values,
// Save and Save as. Each reads the window's fields, runs the core operation
// over the entry lists and reports through boxes and the status line.

#include "ui/main_window.h"

#include "core/views/overview_report.h"
#include "core/views/save_report.h"
#include "core/sys/shown_text.h"
#include "core/views/unread_files.h"
#include "core/model/numbers.h"
#include "ui/entry_tab.h"

#include <QPushButton>

#include <new>

namespace tolvex {

using namespace theme;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }
QString u8(const std::string& text) { return QString::fromStdString(text); }

QString trimmed(const QString& text)
{
    return QString::fromStdString(std::string(trim(text.toStdString())));
}

// One run of long work on the progress display: begun on construction,
// ended when the run goes out of scope or at end(), whichever comes first.
class ProgressRun {
public:
    ProgressRun(ProgressDisplay& display, const QString& title) : display_(display) { display_.begin(title); }
    ~ProgressRun() { end(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // Tells the display of each file with the text made by `text_of`.
    template <typename Text> FileProgress files(Text text_of)
    {
        return [this, text_of](std::size_t number, std::size_t total, const std::string& path) {
            display_.step(number, total, u8(text_of(number, total, path)));
        };
    }
    void end()
    {
        if (open_)
            display_.end();
        open_ = false;
    }

private:
    ProgressDisplay& display_;
    bool open_ = true;
};

} // namespace

bool TolvexModTool::_no_entries()
{
    if (!session_->empty())
        return false;
    dialogs_->information(u8(NOTE_TITLE), u8(ANALYZE_FIRST));
    return true;
}

void TolvexModTool::_rewrite_overview()
{
    OverviewTexts texts = overview_texts(session_->hull_data(), session_->comp_data());
    _set_ov(0, std::move(texts.hulls));
    _set_ov(1, std::move(texts.comps));
}

std::optional<DataFiles> TolvexModTool::_find_files()
{
    std::string reason;  // set when the folder exists but cannot be read
    std::optional<DataFiles> files = find_data_files(setting(SettingField::SrcPath).toStdString(), &reason);
    if (!files) {
        QString text = QStringLiteral("Please provide a valid source folder.");
        if (!reason.empty())
            text += QLatin1Char('\n') + u8(reason);
        dialogs_->error(QStringLiteral("Error"), text);
    }
    return files;
}

void TolvexModTool::_analyse()
{
    const std::optional<DataFiles> files = _find_files();
    if (!files)
        return;

    ProgressRun progress(*progress_, QStringLiteral("Analyze"));
    // The saved values come back from the settings file with the analysis;
    // the tables show the new lists.
    AnalyseOutcome outcome;
    try {
        outcome = session_->analyse(*files, progress.files(reading_progress_text));
    } catch (const std::bad_alloc&) {
        // A file that memory runs out for is only left unread; this is the
        // rest of the reading. The last analysis stays.
        progress.end();
        dialogs_->error(QStringLiteral("Error"), u8(ANALYSIS_OUT_OF_MEMORY));
        return;
    }
    // The dialog goes before the conflict dialog can open.
    progress.end();
    _show_unless_out_of_memory([&] {
        // The note of the previous analysis goes; this one names its own files.
        const std::vector<std::string>& unread = session_->unread_files();
        unread_line_->setText(u8(unread_files_line(unread.size())));
        unread_line_->setVisible(!unread.empty());

        // The conflict dialog does not hold up the rest of the analysis.
        if (!outcome.conflicts.empty())
            _show_conflict_dialog(std::move(outcome.conflicts));
        for (EntryTab* tab : tabs_)
            tab->check_entry();
        _reload_detail_panels();

        _rewrite_overview();
        _draw_empty();
        _status(outcome.status, ACCENT2);
    });
}

void TolvexModTool::_show_unread_files()
{
    if (!session_->unread_files().empty())
        dialogs_->warning(u8(UNREAD_FILES_TITLE), u8(unread_files_text(session_->unread_files())));
}

std::optional<double> TolvexModTool::_get_factor(const QString& frac, const QString& custom,
                                                 const char* label)
{
    const FactorResult result = check_factor(frac.toStdString(), custom.toStdString());
    if (!result.factor)
        dialogs_->error(QStringLiteral("Invalid factor"),
                        u8(invalid_factor_message(label, result.source_text)));
    return result.factor;
}

std::optional<TolvexModTool::Factors> TolvexModTool::_read_factors()
{
    // Both factors are read (and both reported when both are bad) before
    // anything changes, the ship hull factor first.
    const std::optional<double> hull = _get_factor(setting(SettingField::HullFrac), setting(SettingField::HullCustom), HULL_FACTOR_LABEL);
    const std::optional<double> comp = _get_factor(setting(SettingField::CompFrac), setting(SettingField::CompCustom), COMP_FACTOR_LABEL);
    if (!hull || !comp)
        return std::nullopt;
    return Factors{*hull, *comp};
}

void TolvexModTool::_preview()
{
    if (_no_entries())
        return;
    const std::optional<Factors> f = _read_factors();
    if (!f)
        return;

    if (!_unless_out_of_memory(PREVIEW_OUT_OF_MEMORY, [&] { session_->preview(f->hull, f->comp); }))
        return;
    _show_unless_out_of_memory([&] {
        _reload_detail_panels();
        _rewrite_overview();
        _status(preview_status(f->hull, f->comp), ACCENT);
    });
}

void TolvexModTool::_recalc()
{
    if (_no_entries())
        return;
    const std::optional<Factors> f = _read_factors();
    if (!f)
        return;

    RecalcCounts counts;
    if (!_unless_out_of_memory(RECALC_OUT_OF_MEMORY, [&] { counts = session_->recalculate(f->hull, f->comp); }))
        return;
    _show_unless_out_of_memory([&] {
        _reload_detail_panels();
        _rewrite_overview();
        _status(recalc_status(counts, f->hull, f->comp), ACCENT);
    });
}

void TolvexModTool::_reset_values()
{
    if (_no_entries())
        return;
    if (!dialogs_->ask_yes_no(u8(RESET_TITLE), u8(RESET_QUESTION)))
        return;

    if (!_unless_out_of_memory(RESET_OUT_OF_MEMORY, [&] { session_->reset_values(); }))
        return;
    _show_unless_out_of_memory([&] {
        _rewrite_overview();
        // As after an analysis: the panels show their entries anew, and then
        // both size previews are empty (reloading a panel draws its entry).
        _reload_detail_panels();
        _draw_empty();
        _status(u8(RESET_DONE_STATUS), WARN);
    });
}

void TolvexModTool::_save()
{
    if (_no_entries())
        return;
    const QString folder = trimmed(setting(SettingField::DstPath));
    if (folder.isEmpty()) {
        dialogs_->error(QStringLiteral("Error"), QStringLiteral("Please specify a target folder."));
        return;
    }
    QString question = QStringLiteral("Write files to\n%1?").arg(folder);
    if (session_->target_is_source(trim(setting(SettingField::SrcPath).toStdString()), folder.toStdString()))
        question += QStringLiteral("\n\nThe target folder is the source folder: the original files will be replaced.");
    if (!dialogs_->ask_yes_no(QStringLiteral("Save"), question))
        return;
    _do_save(folder);
}

void TolvexModTool::_save_as()
{
    if (_no_entries())
        return;
    // The chosen folder is not put into the target field.
    const QString folder = dialogs_->choose_folder(QStringLiteral("Choose target folder"));
    if (folder.isEmpty())
        return;
    _do_save(folder);
}

void TolvexModTool::_do_save(const QString& dst)
{
    ProgressRun progress(*progress_, QStringLiteral("Save"));
    const SaveResult result =
        session_->save_files(dst.toStdString(), PLATFORM_LINE_END, progress.files(writing_progress_text));
    progress.end();  // before the box that reports the result
    const SaveReport report = save_report(result, dst.toStdString());
    const QString title = u8(report.title);
    const QString text = u8(report.text);
    // Where files were written, the box offers to show them.
    const QString open_folder = QStringLiteral("Open folder");
    bool open = false;
    switch (report.kind) {
    case SaveReport::Kind::Information:
        open = dialogs_->box_with_action(Dialogs::Box::Information, title, text, open_folder);
        break;
    case SaveReport::Kind::Warning:
        open = dialogs_->box_with_action(Dialogs::Box::Warning, title, text, open_folder);
        break;
    case SaveReport::Kind::Error:
        dialogs_->error(title, text);
        break;
    }
    if (report.status)
        _status(*report.status, ACCENT2);
    if (open && !dialogs_->open_folder(dst))
        dialogs_->error(QStringLiteral("Error"), QStringLiteral("The folder could not be opened:\n") +
                                                      u8(shown_text(dst.toStdString())));
}

} // namespace tolvex
