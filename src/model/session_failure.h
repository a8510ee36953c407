// What went wrong when the session store's worker could not keep the crash-recovery copy: the kind,
// the file and the system's reason. The store writes the first failure of each kind to the log and
// hands the first of the process to whoever tells the user (the composition root, after the
// window), in the words of the support folder's alerts: what is off, and what to do.
#pragma once

#include <QString>

namespace tx {

struct SessionFailure {
    enum class Kind {
        valueWrite, // the autosaved project could not be written: the older copy stays
        metaWrite, // its meta record could not be written: the copy restores as an unsaved document
        encode, // the project could not be coded (a value that is not a finite number)
        inTheWay, // a folder or other non-file in place of a session file could not be set aside
    };

    Kind kind = Kind::valueWrite;
    QString file; // the session file's path
    QString reason; // the system's words ("No space left on device")

    // One line for the log, and the file and reason beneath it.
    QString logMessage() const;
    QString logDetail() const;
    // The alert.
    static inline const QString title = QStringLiteral("Crash recovery can't keep your work");
    QString message() const;

    friend bool operator==(const SessionFailure&, const SessionFailure&) = default;
};

} // namespace tx
