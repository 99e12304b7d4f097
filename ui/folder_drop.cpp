#include "ui/folder_drop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace tolvex {

namespace {

// Takes the drags of links onto one field, before the field's own handling
// would insert the links' text.
class FolderDrop : public QObject {
public:
    explicit FolderDrop(QLineEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            const QMimeData* data = drag->mimeData();
            if (!data || !data->hasUrls())
                return false;
            // Links that name no local file give no folder: refused, not
            // typed into the field as text.
            if (dropped_folder(*data).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (!data || !data->hasUrls())
                return false;
            const QString folder = dropped_folder(*data);
            if (folder.isEmpty()) {
                drop->ignore();
                return true;
            }
            // The whole field, as the folder chooser fills it.
            field_->setText(folder);
            field_->setFocus(Qt::OtherFocusReason);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QLineEdit* field_;
};

} // namespace

QString dropped_folder(const QMimeData& data)
{
    if (!data.hasUrls())
        return {};
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // Also a name that is gone by now: a file's folder, or the name itself.
        const QString folder = QDir::cleanPath(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

void accept_folder_drops(QLineEdit* field)
{
    field->setAcceptDrops(true);
    field->installEventFilter(new FolderDrop(field));
}

} // namespace tolvex
