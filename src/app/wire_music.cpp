/*
 * Builds the music library, rescans it when the main view appears, and makes the tab that shows
 * it. The library comes first, since the watcher and the tab both work on a reference to it.
 * Folders and files leave the program by different roads: a folder goes to the given opener or the
 * desktop's, a file to the file manager.
 */
#include "wire_music.h"

#include "export_reveal.h"

#include "browser/music_library.h"
#include "model/app_folders.h"
#include "platform/sys/clock.h"
#include "ui/browser/music_tab.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace tx {

namespace {

// Reads the library again each time the main view is shown, while it is switched on.
class ShowWatcher : public QObject {
public:
    ShowWatcher(MusicLibrary& library, QObject* parent)
        : QObject(parent)
        , library_(library)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && library_.enabled())
            library_.rescan();
        // The base class returns false, so the view still receives its show event.
        return QObject::eventFilter(watched, event);
    }

private:
    MusicLibrary& library_;
};

} // namespace

std::unique_ptr<MusicLibrary> installMusic(std::function<QStringList()> chooseFolders)
{
    MusicLibrary::Setup setup;
    setup.folder = AppFolders::support();
    setup.defaultFolders = MusicLibrary::defaultFolders();
    setup.preview = DecodedMusicPreview::factory(Clock::system());
    setup.chooseFolders = std::move(chooseFolders);
    return std::make_unique<MusicLibrary>(std::move(setup));
}

void rescanOnShow(MusicLibrary& library, QWidget* mainView)
{
    // The library owns the watcher, so the reference inside cannot outlive it, and Qt drops a
    // destroyed filter by itself. Calling this twice for one view would rescan twice per show.
    mainView->installEventFilter(new ShowWatcher(library, &library));
}

MusicTab* makeMusicTab(MusicLibrary& library, EditorModel& model, const Look& look,
    const std::function<void(const QUrl&)>& openUrl, QWidget* parent)
{
    MusicTab::Services services;
    services.openFolder = [openUrl](const QString& folder) {
        const QUrl url = QUrl::fromLocalFile(folder);
        if (openUrl)
            openUrl(url);
        else
            QDesktopServices::openUrl(url);
    };
    services.revealFile = [](const QString& file) { revealInFileManager(QUrl::fromLocalFile(file)); };
    return new MusicTab(library, model, look, std::move(services), parent);
}

} // namespace tx
