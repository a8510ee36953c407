// The music library and its tab: the library lives as long as the App, reads the user's music
// folders on a worker, previews through the sound device (silently without one), and is read
// again each time the main view is shown while it is switched on. The tab is made on request for
// the browser panel. Main thread only.
#pragma once

#include <memory>

class QWidget;

namespace tx {

class EditorModel;
class MusicLibrary;
class MusicTab;
struct Look;

// The library on the support folder with ~/Music (or $XDG_MUSIC_DIR) as its first folder list,
// the desktop's folder chooser and the device preview; `mainView` showing triggers a rescan.
std::unique_ptr<MusicLibrary> installMusic(QWidget* mainView);

// The Music tab on the library, importing into `model`'s media bin.
MusicTab* makeMusicTab(
    MusicLibrary& library, EditorModel& model, const Look& look, QWidget* parent = nullptr);

} // namespace tx
