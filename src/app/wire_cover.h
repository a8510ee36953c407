// Plugs the cover maker into the program: the hook that shows its sheet over the main window, its
// panels (the App's file dialogs, a folder chooser and the file manager) and the face detector it
// scores frames with. Main thread.
#pragma once

#include "tools/cover/cover_frames.h"
#include "ui/window/menu_bar_model.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace tx {

class EditorDocument;
class FileDialogs;
class PlayheadClock;

// What the desktop does for the cover maker beyond the App's file dialogs: the folder chooser
// (the App's, opening in the exports' folder, when the App is given none) and the file manager
// (null: the desktop's own).
struct CoverDesktop {
    std::function<std::optional<QUrl>(const QString& prompt, const QString& message)> chooseFolder;
    std::function<void(const QList<QUrl>&)> reveal;
};

struct CoverHooks {
    // Makes the cover maker's sheet on the program's model, closed by `close`.
    // The Tools menu's cover entry presents it as a sheet of the main window.
    std::function<QWidget*(std::function<void()> close)> makeSheet;
    CoverFaceDetector faces; // the faces frames are scored with

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const CoverHooks& h)
    {
        v.req("makeSheet", h.makeSheet);
        v.req("faces", h.faces);
    }
};

// The sheet works on `model`, its frame at the playhead on `playhead` (the model's clock).
CoverHooks installCover(
    EditorDocument& model, const PlayheadClock& playhead, FileDialogs& dialogs, const CoverDesktop& desktop);

} // namespace tx
