/*
 * Runs relink() with scripted dialog replies against small files in two temporary folders. The
 * project has four items in the old folder, three of them offline; a test puts files in the new
 * folder, queues the reply for the open panel, then calls relink(), which takes the reply during
 * the call. The checks cover the item paths, the offline set, the status text, undo steps, builds
 * and the previews asked for. Everything is looked up through the model afterwards, by an item's
 * place in the project.
 */
#include "media/relink.h"

#include "editor/dialog_fakes.h"
#include "media/preview_caches.h"
#include "media_test_support.h"
#include "support/scoped_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Fixture that stands in for the dialogs and records preview requests by item name. Item indexes 0
// to 3 are a to d throughout, and relinking is expected to keep that order.
class Relink : public test::DialogFixture {
protected:
    void SetUp() override
    {
        supportDir.emplace("TX_SUPPORT_DIR", root->path().toUtf8());
        hooks.generateThumbs = [this](EditorModel&, const MediaItem& m) { thumbsFor.push_back(m.name); };
        hooks.generateWave = [this](EditorModel&, const MediaItem& m) { wavesFor.push_back(m.name); };
        QDir().mkpath(oldDir);
        QDir().mkpath(newDir);
        Project p;
        // a (asked for), b and c offline; d online, without sound.
        for (const char* name : {"a.mov", "b.mov", "c.mov", "d.mov"}) {
            MediaItem m;
            m.name = name;
            // One item without sound makes the expected waveform list differ from the thumbnail
            // list.
            m.hasAudio = QString(name) != "d.mov";
            m.url = QUrl::fromLocalFile(oldDir + "/" + name);
            p.media.push_back(m);
        }
        // The one file of the old folder that exists, matching the offline set given below.
        touch(oldDir + "/d.mov");
        start(p);
        // Comes after start() because id() reads the ids from the model's project.
        model->setOffline({id(0), id(1), id(2)});
        // Builds caused by the setup are run and then forgotten, so the counts in the tests cover
        // relink() alone.
        scheduler.runPending();
        builder->builds.clear();
    }
    void TearDown() override { supportDir.reset(); }

    // Leaves an empty file behind; the tests here depend on names and file kinds, not on content.
    // It returns void because ASSERT_TRUE needs a function that does.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::size_t steps() const { return model->undoStack().size(); }
    // Reads the current project at each call, so the same index gives an item's state before and
    // after a relink.
    QUuid id(int i) const { return model->project().media[i].id; }
    QString path(int i) const { return model->project().media[i].url.toLocalFile(); }

    // Must stay declared ahead of oldDir and newDir, whose initialisers call root->path().
    std::unique_ptr<QTemporaryDir> root = test::makeTempDir();
    std::optional<test::EnvironmentSwitch> supportDir; // the support folder is `root` during a test
    QString oldDir = root->path() + "/old";
    QString newDir = root->path() + "/new";
    std::vector<QString> thumbsFor, wavesFor;
};

// What lies in the new folder, which of the three offline items should move there, and the status
// line that results.
struct RelinkCase {
    const char* name;
    // "picked.mov" is the file the user chooses; a name ending in "/" is made a folder, in "|" a
    // FIFO, in "@" a link to a FIFO.
    std::vector<const char*> inNewFolder;
    std::vector<bool> moved; // a, b, c
    const char* status;
};

void PrintTo(const RelinkCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with the case parameter, so that the plain Relink tests below need no
// parameter.
class RelinkCases : public Relink, public testing::WithParamInterface<RelinkCase> { };

TEST_P(RelinkCases, OneChoiceRepairsEveryItemFoundInItsFolder)
{
    const auto& c = GetParam();
    for (const char* name : c.inNewFolder) {
        // The last character picks the kind of entry and is cut off before the entry is made. For
        // "b.mov@" the FIFO itself lies in the root folder as "fifo-b.mov", so the new folder
        // holds nothing but the link b.mov. Code that opened it to see whether it is a file would
        // hang.
        const QString path = newDir + "/" + name;
        if (path.endsWith('/'))
            QDir().mkpath(path);
        else if (path.endsWith('|'))
            test::makeFifo(path.chopped(1));
        else if (path.endsWith('@'))
            ASSERT_TRUE(
                QFile::link(test::makeFifo(root->path() + "/fifo-" + QFileInfo(path.chopped(1)).fileName()),
                    path.chopped(1)));
        else
            touch(path);
    }
    // Queued before the call. The reply names picked.mov even in the case where no such file was
    // made, as if it had vanished after the choice.
    dialogs.openReplies.push_back(QUrl::fromLocalFile(newDir + "/picked.mov"));
    relink(*model, nullptr, id(0));

    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(dialogs.openPanels[0].message,
        "Find \"a.mov\". Tavrix will look for the other missing files in the same folder.");
    // The panel opens in the folder where the item was last known to be.
    EXPECT_EQ(dialogs.openPanels[0].directory, oldDir);
    EXPECT_TRUE(dialogs.openPanels[0].allowed.mimeTypes.contains("video/*"));

    // The item asked for takes the chosen file whatever its name; the others are found by their
    // own file names.
    const char* names[] = {"picked.mov", "b.mov", "c.mov"};
    const char* oldNames[] = {"a.mov", "b.mov", "c.mov"};
    QSet<QUuid> stillOffline;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(path(i), c.moved[i] ? newDir + "/" + names[i] : oldDir + "/" + oldNames[i]) << i;
        if (!c.moved[i])
            stillOffline.insert(id(i));
    }
    EXPECT_EQ(path(3), oldDir + "/d.mov");
    EXPECT_EQ(model->offline(), stillOffline);
    EXPECT_EQ(model->status(), c.status);
    const bool anyMoved = std::find(c.moved.begin(), c.moved.end(), true) != c.moved.end();
    EXPECT_EQ(steps(), anyMoved ? 1u : 0u); // an unchanged project records no step
    // One build is expected in each case, even when nothing moved and no undo step was recorded.
    scheduler.runPending();
    EXPECT_EQ(builder->builds.size(), 1u); // forced: no debounce wait
    // Previews start for every item now online, waveforms only for items with sound.
    std::vector<QString> online, withSound;
    // Built in project order, so the comparison also fixes the order of the requests. In the FIFO
    // case c has moved and d was online, which gives thumbnails for c and d but a waveform for c
    // alone.
    for (int i = 0; i < 4; ++i)
        if (!stillOffline.contains(id(i))) {
            online.push_back(model->project().media[i].name);
            if (model->project().media[i].hasAudio)
                withSound.push_back(model->project().media[i].name);
        }
    EXPECT_EQ(thumbsFor, online);
    EXPECT_EQ(wavesFor, withSound);
}

// The status counts out of the three offline items: two moved leaves 3 - 2 = 1 still offline. The
// second sentence is dropped when none is left, and one file takes the singular.
INSTANTIATE_TEST_SUITE_P(Cases, RelinkCases,
    testing::Values(RelinkCase {"OnlyThePickedFile", {"picked.mov"}, {true, false, false},
                        "Relinked 1 file. 2 still offline."},
        RelinkCase {"AllThree", {"picked.mov", "b.mov", "c.mov"}, {true, true, true}, "Relinked 3 files."},
        RelinkCase {"AFolderOfTheSameNameIsNoFile", {"picked.mov", "b.mov", "c.mov/"}, {true, true, false},
            "Relinked 2 files. 1 still offline."},
        RelinkCase {"AFifoOrALinkToOneIsNoFile", {"picked.mov|", "b.mov@", "c.mov"}, {false, false, true},
            "Relinked 1 file. 2 still offline."},
        RelinkCase {"PickedFileVanished", {}, {false, false, false}, "Relinked 0 files. 3 still offline."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Relink, AnItemThatIsNotOfflineIsRelinkedToo)
{
    touch(newDir + "/d2.mov");
    touch(newDir + "/b.mov");
    dialogs.openReplies.push_back(QUrl::fromLocalFile(newDir + "/d2.mov"));
    // The item asked for is online and moves to a file with another name, while b is repaired
    // along the way. That makes two files relinked, with a and c still offline.
    relink(*model, nullptr, id(3));
    EXPECT_EQ(path(3), newDir + "/d2.mov");
    EXPECT_EQ(path(1), newDir + "/b.mov");
    EXPECT_EQ(model->status(), "Relinked 2 files. 2 still offline.");
}

TEST_F(Relink, CancelOrUnknownItemChangesNothing)
{
    model->setStatus("before");
    const Project before = model->project();
    // An empty reply stands for a cancelled panel. The second call queues none, since an unknown
    // id must return before a panel opens; hence one panel in total.
    dialogs.openReplies.push_back(std::nullopt);
    relink(*model, nullptr, id(0));
    relink(*model, nullptr, QUuid::createUuid()); // no panel at all
    scheduler.runPending();
    EXPECT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(model->status(), "before");
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(builder->builds.empty());
    EXPECT_TRUE(thumbsFor.empty());
}

TEST_F(Relink, RelinkedItemsLoseTheirPreviewsOthersKeepThem)
{
    PreviewCaches caches(*model);
    caches.generateWave(model->project().media[0]); // placeholders, as while reading
    caches.generateWave(model->project().media[2]);
    // No c.mov is made in the new folder, so item 2 stays where it was and serves as the control.
    touch(newDir + "/picked.mov");
    dialogs.openReplies.push_back(QUrl::fromLocalFile(newDir + "/picked.mov"));
    // Both serials are read before the relink; a later difference means that the entry was
    // replaced, even if its content looks the same.
    const quint64 relinked = caches.waveSerial(id(0));
    const quint64 kept = caches.waveSerial(id(2));
    relink(*model, &caches, id(0));
    // The relinked item's waveform is read anew from the new file (the caches start what a changed
    // project's media lack); the other keeps the one it had.
    EXPECT_NE(caches.waveSerial(id(0)), relinked);
    EXPECT_EQ(caches.waveSerial(id(2)), kept);
    // Lets the reads end while the temporary folders still exist.
    caches.waitForWorkers();
}

} // namespace
} // namespace tx
