// What the browser panel reaches outside itself, set where the program is composed: the preview
// caches, the desktop (file manager, folders, the file chooser), the undock key and the tabs that
// other parts of the program provide. Tests set fakes, so nothing is launched. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>

class QWidget;

namespace tx {

class EditorModel;
struct Look;
struct MediaItem;

struct BrowserServices {
    // The thumbnails made so far for an item; never starts or waits for work.
    std::function<QList<QImage>(const MediaItem&)> thumbs;
    // Shows the file selected in the desktop's file manager.
    std::function<void(const QUrl& file)> showInFileManager;
    // Opens a folder in the desktop's file manager.
    std::function<void(const QString& folder)> openFolder;
    // The stickers folder (made when missing).
    std::function<QString()> stickersFolder;
    // Shows the media open panel and imports the chosen files onto the timeline.
    std::function<void()> chooseMedia;
    // Asks for the missing file of an offline item.
    std::function<void(EditorModel&, const MediaItem&)> relink;
    // The key that moves the browser into its own window and back.
    std::function<QWidget*(const Look&, QWidget* parent)> undockKey;
    // Whether a conversion row is a speed render still running, and stopping that render (its row
    // then goes away).
    std::function<bool(const QUuid& row)> isRender;
    std::function<void(const QUuid& row)> stopRender;
    // The Effects and Music tabs, made each time their tab is shown.
    std::function<QWidget*(EditorModel&, const Look&)> effectsTab;
    std::function<QWidget*(EditorModel&, const Look&)> musicTab;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const BrowserServices& s)
    {
        v.req("thumbs", s.thumbs);
        v.req("showInFileManager", s.showInFileManager);
        v.req("openFolder", s.openFolder);
        v.req("stickersFolder", s.stickersFolder);
        v.req("chooseMedia", s.chooseMedia);
        v.req("relink", s.relink);
        v.req("undockKey", s.undockKey);
        v.req("isRender", s.isRender);
        v.req("stopRender", s.stopRender);
        v.req("effectsTab", s.effectsTab);
        v.req("musicTab", s.musicTab);
    }
};

} // namespace tx
