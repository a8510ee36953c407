// What the media bin shows and does, without widgets: the header and card texts, the entries of a
// card's context menu, and the bin's own changes of the project (Remove from Bin, Add to Stickers
// & Overlays, imports). Everything is read from the editor model and every change is a call on
// it. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tx {

class EditorModel;
struct MediaItem;
enum class LogoCorner;

namespace MediaBin {

inline const QString emptyText = QStringLiteral("Drag video, audio or pictures here, or click Import.");
inline const QString cardTooltip
    = QStringLiteral("Drag onto the timeline, or double-click to add it at the end");
inline const QString stickersAdded
    = QStringLiteral("Added to Stickers & Overlays (Movies › Tavrix Stickers).");
inline const QString removeLabel = QStringLiteral("Remove from Bin");

// "Media bin · 3".
QString header(qsizetype count);
// "m:ss" from the whole seconds (75.9 gives 1:15, 3600 gives 60:00). A duration that is not a
// finite number at least 0 shows 0:00, one past the int range the largest whole seconds.
QString durationText(double seconds);
// The empty-state block shows only for an empty project without conversions.
bool showsEmptyState(const EditorModel& model);

// One entry of a card's context menu; a submenu holds the logo corners.
struct MenuEntry {
    enum class Kind { addToTimeline, relink, logo, addToStickers, showInFileManager, remove };
    Kind kind;
    QString title;
    QList<LogoCorner> corners; // only for the logo submenu, in declaration order
    bool destructive = false;
};
// The entries in menu order: "Relink…" only for offline items, the logo submenu only for items
// with pictures (stills or video).
QList<MenuEntry> menu(const MediaItem& item, bool offline);

// Takes the item out of the project with every clip that plays it, in one change of the project
// (one undo step); gaps stay where the clips were. An unknown id changes nothing.
void removeFromBin(EditorModel& model, const QUuid& id);
// Copies the item's file into the stickers folder; on success the status says so. False when the
// copy failed (nothing is said).
bool addToStickers(EditorModel& model, const MediaItem& item, const QString& folder);
// Hands the files to the model's import; placeOnTimeline puts each new item at the end.
void importFiles(EditorModel& model, const QList<QUrl>& files, bool placeOnTimeline);

} // namespace MediaBin

} // namespace tx
