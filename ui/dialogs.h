#pragma once
// Every message box and chooser the program shows goes through Dialogs, so
// that the window's commands can run without a person answering them.

#include <QList>
#include <QString>

class QWidget;

namespace tolvex {

// One entry of a file chooser's type list: "JSON" with "*.json".
struct FileFilter {
    QString name;
    QString pattern;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void error(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void information(const QString& title, const QString& text) = 0;
    // True when the user answers yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // The chosen folder, or an empty text when the user cancels.
    virtual QString choose_folder(const QString& title) = 0;
    // The chosen file, or an empty text when the user cancels. default_ext
    // is added to a typed name without extension (".json").
    virtual QString choose_open_file(const QString& title, const QList<FileFilter>& filters,
                                     const QString& default_ext, const QString& start_dir) = 0;

    // An information or warning box with one more button, `action` ("Open
    // folder"), beside OK; true when the user pressed it. By default the
    // plain box, so that the action is never taken.
    enum class Box { Information, Warning };
    virtual bool box_with_action(Box kind, const QString& title, const QString& text, const QString& action);
    // Shows `folder` in the system's file manager; false when it could not
    // be shown. By default nothing is shown.
    virtual bool open_folder(const QString& folder);
};

// The standard boxes and choosers of the toolkit, modal over `parent`.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    void error(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    QString choose_folder(const QString& title) override;
    QString choose_open_file(const QString& title, const QList<FileFilter>& filters,
                             const QString& default_ext, const QString& start_dir) override;
    bool box_with_action(Box kind, const QString& title, const QString& text, const QString& action) override;
    bool open_folder(const QString& folder) override;

private:
    QWidget* parent_;
};

} // namespace tolvex
