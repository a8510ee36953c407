#include "audio/audio_edit_hooks.h"
#include "audio/hvfx.h"
#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"
#include "ui/timeline/clip_menu.h"
#include "wire_media.h"
#include "wire_timeline.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>

namespace tx::test {

namespace {

// The program's timeline services on a model of fakes, with the program's catalogue effects in its
// audio hooks as the root hands them: a movie clip with sound whose file is offline, the Qt dialogs
// replaced by queued answers.
class TimelineWiringTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorServices wired;
        timeline = installTimeline(wired, media);
        hooks = wired.hooks;
        hooks.dialogs = &dialogs;
        hooks.audio = std::make_shared<AudioEditHooks>();
        hooks.audio->effects = makeAudioEffects();
        makeReady();
        movie.name = "movie";
        movie.url = QUrl::fromLocalFile(dir->filePath("gone/movie.mov"));
        movie.duration = 20;
        movie.hasVideo = true;
        movie.hasAudio = true;
        Project p = sample();
        p.media = {movie};
        p.tracks[2].clips[0].mediaID = movie.id;
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setOffline({movie.id});
    }

    const Clip& clip() const { return model->project().tracks[2].clips[0]; }
    QList<MenuItem> menu() const
    {
        return ClipMenu::build(
            *model, timeline, clip(), model->project().tracks[2], model->offline().contains(movie.id));
    }

    std::shared_ptr<MediaServices> media = std::make_shared<MediaServices>();
    FakeDialogs dialogs;
    TimelineDropServices timeline;
    MediaItem movie;
};

TEST_F(TimelineWiringTest, ActionsWithoutAnOperationAreDisabled)
{
    const QList<MenuItem> items = menu();
    EXPECT_FALSE(findItem(items, "Open Adjustments Panel", false)->enabled);
    const MenuItem* speed = findItem(items, "Speed", false);
    ASSERT_NE(speed, nullptr);
    for (const MenuItem& item : speed->submenu)
        EXPECT_TRUE(item.separator || !item.enabled) << item.title.toStdString();
}

TEST_F(TimelineWiringTest, RelinkAsksForTheFileWhereItWasAndRepairsTheItem)
{
    const QList<MenuItem> items = menu();
    const MenuItem* relink = findItem(items, QStringLiteral("Relink Offline File…"), false);
    ASSERT_NE(relink, nullptr);
    ASSERT_TRUE(relink->enabled);

    // Cancelled: nothing changes.
    relink->action();
    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(dialogs.openPanels[0].directory, dir->filePath("gone"));
    EXPECT_TRUE(model->offline().contains(movie.id));

    const QString found = dir->filePath("movie.mov");
    QFile file(found);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs.openReplies.push_back(QUrl::fromLocalFile(found));
    relink->action();
    EXPECT_FALSE(model->offline().contains(movie.id));
    EXPECT_EQ(model->project().media[0].url, QUrl::fromLocalFile(found));
    EXPECT_EQ(model->status(), QStringLiteral("Relinked 1 file."));
}

TEST_F(TimelineWiringTest, CatalogueAudioEffectsAreListedByCategoryAndAddedToTheClip)
{
    const auto categories = audioEffects(*model).catalog().byCategory();
    ASSERT_FALSE(categories.isEmpty());
    const QList<MenuItem> items = menu();
    const MenuItem* add = findItem(items, "Add Audio Effect", false);
    ASSERT_NE(add, nullptr);
    const MenuItem* catalogue = findItem(add->submenu, "Harmonvale", false);
    ASSERT_NE(catalogue, nullptr);
    ASSERT_EQ(catalogue->submenu.size(), categories.size());
    const MenuItem& first = catalogue->submenu[0];
    EXPECT_EQ(first.title, categories[0].first);
    ASSERT_EQ(first.submenu.size(), categories[0].second.size());
    EXPECT_EQ(first.submenu[0].title, categories[0].second[0].name);
    // Each effect is a submenu: "Default", then its named presets.
    const MenuItem& effect = first.submenu[0];
    ASSERT_EQ(effect.submenu.size(), 1 + categories[0].second[0].presets.size());
    EXPECT_EQ(effect.submenu[0].title, QStringLiteral("Default"));

    effect.submenu[0].action();
    ASSERT_TRUE(clip().audioFX.has_value());
    ASSERT_EQ(clip().audioFX->size(), 1);
    EXPECT_EQ(clip().audioFX->first().harmonvale, categories[0].second[0].code);
}

// The hook asks for the keys held now, not those of the last click: Shift is seen while it is down
// and not once it is up again, whatever keys earlier tests of this process left behind.
TEST_F(TimelineWiringTest, CutClicksReadTheKeyboardHeldNow)
{
    ASSERT_TRUE(model->hooks().extendSelectionHeld);
    QWindow window;
    QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(model->hooks().extendSelectionHeld());
    QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(model->hooks().extendSelectionHeld());
}

} // namespace

} // namespace tx::test
