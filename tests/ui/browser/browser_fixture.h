// The browser's views on the editor model of the tests: the import and the transition catalogue
// answered by fakes, and browser services that record what would reach the desktop.
#pragma once

#include "support/editor_fixture.h"
#include "ui/browser/browser_services.h"
#include "ui/theme/look.h"

#include <QFile>

namespace tx::test {

class BrowserViews : public EditOps {
protected:
    struct Import {
        QList<QUrl> files;
        bool placeOnTimeline = false;
    };

    void SetUp() override
    {
        hooks.importMedia = [this](EditorModel&, const QList<QUrl>& files, bool place,
                                std::function<void(const QList<MediaItem>&)>) {
            imports.append({files, place});
        };
        hooks.transitionPresets = [this] { return presets; };
        make();
        stickers = makeTempDir();
        services.thumbs = [](const MediaItem&) { return QList<QImage>(); };
        services.showInFileManager = [this](const QUrl& url) { shown.append(url); };
        services.openFolder = [this](const QString& folder) { opened.append(folder); };
        services.stickersFolder = [this] { return stickers->path(); };
        services.chooseMedia = [this] { ++chooses; };
        services.relink = [this](EditorModel&, const MediaItem& item) { relinked.append(item.id); };
    }

    // A file of that name in the stickers folder.
    void addSticker(const QString& name)
    {
        QFile f(QDir(stickers->path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    Look look = Look::studio();
    BrowserServices services;
    QList<TransitionPresetRef> presets;
    QList<Import> imports;
    QList<QUrl> shown;
    QStringList opened;
    QList<QUuid> relinked;
    int chooses = 0;
    std::unique_ptr<QTemporaryDir> stickers;
};

} // namespace tx::test
