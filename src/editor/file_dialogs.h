// The model's modal questions to the user: save and open panels, warnings, the question about
// unsaved changes and confirmations. The application shows them with Qt dialogs; tests answer them
// with fakes. Every call is modal: it returns once the user has answered. In the program a
// panel reaches the dialogs with the folder it opens in filled in (the one last used for its kind
// of file), so callers leave the folder empty unless they mean a particular one. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tx {

class FileDialogs {
public:
    // Which files a panel offers: MIME type names ("application/json", "video/*") and file name
    // extensions without the dot ("tavrix"). Both empty: any file.
    struct FileTypes {
        QStringList mimeTypes;
        QStringList extensions;
        friend bool operator==(const FileTypes&, const FileTypes&) = default;
    };

    struct SavePanel {
        FileTypes allowed;
        QString nameField; // proposed file (or folder) name; a path names the folder shown first
        QString message; // shown above the panel; empty for none
        QString directory; // folder shown first when the name has none; empty: the panel's own choice
        friend bool operator==(const SavePanel&, const SavePanel&) = default;
    };

    struct OpenPanel {
        FileTypes allowed;
        QString message;
        QString directory; // folder shown first; empty: the panel's own choice
        friend bool operator==(const OpenPanel&, const OpenPanel&) = default;
    };

    enum class UnsavedChoice { save, dontSave, cancel };

    virtual ~FileDialogs() = default;
    // The chosen destination; none when cancelled.
    virtual std::optional<QUrl> save(const SavePanel& panel) = 0;
    // One chosen file; none when cancelled.
    virtual std::optional<QUrl> open(const OpenPanel& panel) = 0;
    // A warning with the title as its message text, the message as informative text, one "OK".
    virtual void alert(const QString& title, const QString& message) = 0;
    // Asks what to do with unsaved changes: "Save", "Don't Save" or "Cancel".
    virtual UnsavedChoice askToSave(const QString& title, const QString& message) = 0;
    // A question with buttons of its own, the first being the default. Returns the index of the
    // button chosen, or -1 when the question was dismissed.
    virtual int confirm(const QString& message, const QString& informative, const QStringList& buttons) = 0;
};

} // namespace tx
