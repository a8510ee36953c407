// The music library and its tab: the library lives as long as the App, reads the user's music
// folders on a worker, previews through the sound device (silently without one), and is read
// again each time the main view is shown while it is switched on. The tab is made on request for
// the browser panel. Main thread only.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

class QUrl;
class QWidget;

namespace tx {

class EditorModel;
class MusicLibrary;
class MusicTab;
struct Look;

// The library on the support folder with ~/Music (or $XDG_MUSIC_DIR) as its first folder list,
// `chooseFolders` as its folder chooser (the chosen folders; none when cancelled) and the device
// preview.
std::unique_ptr<MusicLibrary> installMusic(std::function<QStringList()> chooseFolders);

// Reads the library again each time `mainView` is shown while the library is switched on.
void rescanOnShow(MusicLibrary& library, QWidget* mainView);

// The Music tab on the library, importing into `model`'s media bin; folders open through
// `openUrl` (the desktop's opener when null).
MusicTab* makeMusicTab(MusicLibrary& library, EditorModel& model, const Look& look,
    const std::function<void(const QUrl&)>& openUrl, QWidget* parent = nullptr);

} // namespace tx
