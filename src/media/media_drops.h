// Files dropped on the editor and the media open panel: the two ways besides the desktop's
// open-file hand-over by which files reach the import.
//
// Main thread: every call, every completion and every change of the model. A drop's items are
// read from its QMimeData while the drop event runs (the data belongs to the drag and lives no
// longer); the completion always comes later, as a queued call through the model's scheduler, so
// a drop target has returned before anything is placed.
#pragma once

#include "editor/file_dialogs.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class QMimeData;

namespace tx {

class EditorModel;
class ErrorLog;
class Scheduler;

// One dropped item that offers a URL: its data representation, one entry of the drag's
// "text/uri-list" list (a web link as well as a file).
struct DroppedItem {
    QByteArray data;

    // The URL items of a drop, in the drag's order; none when it carries no URL list.
    static QList<DroppedItem> fromMimeData(const QMimeData& mime);
};

using FileUrlsReady = std::function<void(const QList<QUrl>&)>;

// Collects the local files among the items, each cleaned of "." and ".." parts. Returns at once;
// done runs once, later, on the main thread, unless there are no items at all. An item that is no
// local file is left out with a "drop" line in the log.
void loadFileURLs(Scheduler& scheduler, ErrorLog& log, const QList<DroppedItem>& items, FileUrlsReady done);

// A drop of files on the timeline at `at` timeline seconds (negative or not a number: 0), on the
// track of that index or, without one or with one out of range, each item on a new track of its
// own. Items already in the project are placed at once, new files once their import ends, all end
// to end from the drop time, known items first. False (the drop is refused) without any items.
bool dropFiles(EditorModel& model, const QList<DroppedItem>& items, std::optional<int> trackIndex, double at);

// The media open panel: a modal panel with multiple selection. The chosen files in the panel's
// order; empty when cancelled. The application shows a file dialog; tests answer with a list.
using OpenFilesPanel = std::function<QList<QUrl>(const FileDialogs::OpenPanel& panel)>;

// Every file name extension (lower case) that the import takes as a movie, a sound, a picture, a
// camera raw still or a camera or other format it converts: the camera formats first, then the
// rest in order.
QStringList importableExtensions();
// The kinds of file the media open panels offer: every importable extension, in lower and upper
// case.
FileDialogs::FileTypes mediaFileTypes();

// Shows the media open panel and imports what was chosen, placing it on the timeline. A
// cancelled panel changes nothing.
void chooseMedia(EditorModel& model, const OpenFilesPanel& panel);

} // namespace tx
