#include "core/atomic_write.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace tolvex {

namespace {

// The description of the failure that `file` reports; when Qt has none,
// the system's, from the error number the failing call left.
std::string failure_text(const QFileDevice& file, int saved_errno)
{
    if (file.error() != QFileDevice::NoError) {
        const std::string text = file.errorString().toStdString();
        if (!text.empty() && text != "Unknown error")
            return text;
    }
    if (saved_errno != 0)
        return std::generic_category().message(saved_errno);
    return "The file could not be written.";
}

} // namespace

std::string write_atomically(const QString& path, std::string_view text)
{
    if (QFileInfo(path).isDir())
        return "A folder of that name is in the way.";
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so that a full
    // device fails the write itself with the system's reason, not a later
    // flush that the commit would not report.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure_text(file, errno);
    const char* next = text.data();
    qint64 left = static_cast<qint64>(text.size());
    while (left > 0) {
        // A device that takes only part of the text fails the next write
        // with the reason (no space, file too large).
        errno = 0;
        const qint64 written = file.write(next, left);
        if (written <= 0) {
            const std::string reason = failure_text(file, errno);
            file.cancelWriting();
            return reason;
        }
        next += written;
        left -= written;
    }
    errno = 0;
    if (!file.commit())
        return failure_text(file, errno);
    return {};
}

} // namespace tolvex
