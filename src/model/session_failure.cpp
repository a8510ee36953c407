/*
 * Builds the texts for a failed session autosave from its kind, file and reason. The log line
 * names just the file, the detail beneath it gives the full path, and the alert adds what the user
 * can do.
 */
#include "model/session_failure.h"

#include <QDir>
#include <QFileInfo>

namespace tx {

QString SessionFailure::logMessage() const
{
    const QString name = QFileInfo(file).fileName();
    switch (kind) {
    case Kind::valueWrite:
        return QStringLiteral("The session autosave couldn't write %1; the older copy stays").arg(name);
    case Kind::metaWrite:
        return QStringLiteral("The session autosave couldn't write %1").arg(name);
    case Kind::encode:
        return QStringLiteral("The session autosave couldn't code the project");
    case Kind::inTheWay:
        return QStringLiteral("The session autosave can't replace %1, which isn't a regular file").arg(name);
    }
    // Reached only when kind holds a value outside the enumerators.
    return {};
}

QString SessionFailure::logDetail() const
{
    return QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason;
}

QString SessionFailure::message() const
{
    const QString path = QDir::toNativeSeparators(file);
    // An encode failure lies in the project, so its text leaves out the path; valueWrite and
    // metaWrite share the last wording. Passing path and reason to one arg() call keeps a "%2"
    // inside the path from being replaced.
    const QString what = kind == Kind::encode
        ? QStringLiteral("Crash recovery can't keep your latest changes (%1).").arg(reason)
        : kind == Kind::inTheWay
        ? QStringLiteral("Crash recovery can't keep your latest changes until \u201C%1\u201D, which isn't a "
                         "file, is moved out of the way (%2).")
              .arg(path, reason)
        : QStringLiteral("Crash recovery can't keep your latest changes until \u201C%1\u201D can be written "
                         "(%2).")
              .arg(path, reason);
    return what
        + QStringLiteral(
            " Save your project with File \u203A Save As\u2026 so that a crash doesn't lose them.");
}

} // namespace tx
