#include "dialog_fakes.h"

namespace tx::test {

namespace {

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
class Background : public DialogFixture {
protected:
    void SetUp() override
    {
        // Like the real import: its own job on the main thread which, after `importDelay` seconds
        // (never when negative: a file that cannot be read), hands the item to its completion before
        // it is in the project, then adds it itself unless the completion did.
        hooks.importMedia = [this](EditorModel& m, const QList<QUrl>& urls, bool place,
                                std::function<void(const QList<MediaItem>&)> then) {
            imports.push_back(urls);
            placeFlags.push_back(place);
            if (importDelay < 0)
                return;
            scheduler.after(importDelay, [&m, this, then] {
                if (then)
                    then({imported});
                if (!m.project().mediaItem(imported.id))
                    (void)m.edit(QStringLiteral("Import media"), wholeDocument(),
                        [this](Project& p) { p.media.append(imported); });
            });
        };
        hooks.cameraImportExtensions = [] { return QStringList {"mts", "mxf"}; };
        imported.name = "Beach";
        imported.url = QUrl::fromLocalFile("/nonexistent/beach.mov");
        imported.duration = 20;
        imported.hasVideo = true;
    }

    // "Person" 2..8 on the given track, selected, with a tuned key that is off.
    void startKeyed(Project p, int track)
    {
        Clip person = makeClip("Person", 2, 6);
        person.key.tolerance = 0.3;
        person.key.softness = 0.2;
        person.key.spill = 0.9;
        person.key.mode = KeySettings::Mode::luma;
        p.tracks[track].clips.append(person);
        keyedID = person.id;
        start(p);
        model->setSelection(Selection::clip(keyedID));
    }

    // Chooses the file and lets every job run.
    void run(double seconds = 10)
    {
        dialogs.openReplies = {QUrl::fromLocalFile("/nonexistent/beach.mov")};
        (void)model->replaceBackground();
        scheduler.advance(seconds);
    }

    const QList<Track>& tracks() const { return model->project().tracks; }
    Clip keyed() const { return *model->clip(keyedID); }

    MediaItem imported;
    double importDelay = 0.35;
    QUuid keyedID;
    std::vector<QList<QUrl>> imports;
    std::vector<bool> placeFlags;
};

TEST_F(Background, LowestVideoTrackGetsANewBackgroundTrackBelowIt)
{
    startKeyed(Project {}, 2);
    run();

    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(dialogs.openPanels[0].message, "Choose the new background picture or video");
    EXPECT_EQ(dialogs.openPanels[0].allowed.extensions, (QStringList {"mts", "mxf"}));
    EXPECT_TRUE(dialogs.openPanels[0].allowed.mimeTypes.contains("video/*"));
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_FALSE(placeFlags[0]);

    ASSERT_EQ(tracks().size(), 6);
    EXPECT_EQ(tracks()[3].name, "Background");
    EXPECT_EQ(tracks()[3].kind, TrackKind::video);
    EXPECT_EQ(tracks()[4].kind, TrackKind::audio);
    ASSERT_EQ(tracks()[3].clips.size(), 1);
    const Clip& bg = tracks()[3].clips[0];
    EXPECT_EQ(bg.mediaID, imported.id);
    EXPECT_EQ(bg.name, "Beach (background)");
    EXPECT_EQ(bg.start, 2);
    EXPECT_EQ(bg.duration, 6); // the video is longer: cut to the keyed clip
    EXPECT_EQ(bg.inPoint, 0);
    EXPECT_TRUE(bg.muted);

    const KeySettings key = keyed().key;
    EXPECT_TRUE(key.enabled);
    EXPECT_EQ(key.mode, KeySettings::Mode::chroma);
    EXPECT_EQ(key.tolerance, 0.3);
    EXPECT_EQ(key.softness, 0.2);
    EXPECT_EQ(key.spill, 0.9);
    EXPECT_EQ(model->status(),
        "Green removed and new background placed. Fine-tune with Tolerance, Softness and Spill removal.");
    EXPECT_EQ(model->selection(), Selection::clip(keyedID));

    // One gesture, one step: the import's item, the background and the key come and go together.
    ASSERT_EQ(model->undoStack().size(), 1u);
    EXPECT_EQ(model->undoStack().back().label, "Replace background");
    EXPECT_TRUE(model->project().mediaItem(imported.id));
    model->undo();
    EXPECT_EQ(tracks().size(), 5);
    EXPECT_FALSE(keyed().key.enabled);
    EXPECT_FALSE(model->project().mediaItem(imported.id));
}

TEST_F(Background, NearestVideoTrackBelowLosesOnlyOverlappingClips)
{
    Project p;
    p.tracks[1].clips = {makeClip("Before", 0, 2), makeClip("Under", 3, 2), makeClip("After", 8, 1)};
    p.tracks[2].clips = {makeClip("Deeper", 2, 6)};
    startKeyed(p, 0);
    run();

    QStringList names;
    for (const Clip& c : tracks()[1].clips)
        names << c.name;
    EXPECT_EQ(names, (QStringList {"Before", "Beach (background)", "After"}));
    EXPECT_EQ(tracks()[2].clips, p.tracks[2].clips);
    EXPECT_EQ(tracks().size(), 5);
    // The clip it took away is named.
    EXPECT_TRUE(model->status().startsWith("Green removed and new background placed."));
    EXPECT_TRUE(model->status().contains("Under")) << model->status().toStdString();
}

// A clip the background only partly covers is cut back as any gesture cuts it, and a linked
// picture's sound loses the same stretch, so nothing on the timeline slips out of step.
TEST_F(Background, APartlyCoveredPairIsCutBackWithItsSound)
{
    Project p;
    Clip picture = makeClip("Walk", 6, 6); // 6..12 under a background of 2..8
    Clip sound = makeClip("Walk", 6, 6);
    picture.linkID = sound.linkID = QUuid::createUuid();
    p.tracks[1].clips = {picture};
    p.tracks[3].clips = {sound};
    startKeyed(p, 0);
    run();

    const std::optional<Clip> cutPicture = model->clip(picture.id);
    const std::optional<Clip> cutSound = model->clip(sound.id);
    ASSERT_TRUE(cutPicture && cutSound);
    EXPECT_DOUBLE_EQ(cutPicture->start, 8);
    EXPECT_DOUBLE_EQ(cutPicture->duration, 4);
    EXPECT_DOUBLE_EQ(cutSound->start, cutPicture->start);
    EXPECT_DOUBLE_EQ(cutSound->duration, cutPicture->duration);
    EXPECT_DOUBLE_EQ(cutSound->inPoint, cutPicture->inPoint);
    EXPECT_TRUE(model->status().contains("Walk")) << model->status().toStdString();
    ASSERT_EQ(model->undoStack().size(), 1u);
}

TEST_F(Background, LengthFollowsThePictureOrTheShorterOfTheTwo)
{
    struct Case {
        bool image;
        double duration;
        double expected;
    };
    for (const Case c : {Case {true, 0, 6}, Case {false, 4, 4}, Case {false, 20, 6}}) {
        SCOPED_TRACE(c.duration);
        imported.id = QUuid::createUuid();
        imported.isImage = c.image;
        imported.duration = c.duration;
        startKeyed(Project {}, 0);
        run();
        EXPECT_EQ(tracks()[1].clips.last().duration, c.expected);
    }
}

TEST_F(Background, LockedTracksBelowArePassedOver)
{
    Project p;
    p.tracks[1].locked = true;
    p.tracks[1].clips = {makeClip("Locked", 0, 10)};
    startKeyed(p, 0);
    run();
    EXPECT_EQ(tracks()[1].clips, p.tracks[1].clips);
    ASSERT_EQ(tracks()[2].clips.size(), 1);
    EXPECT_EQ(tracks()[2].clips[0].name, "Beach (background)");

    // With every video track below locked, a new one is made under them.
    Project q;
    q.tracks[1].locked = true;
    q.tracks[2].locked = true;
    q.tracks[2].clips = {makeClip("Locked", 0, 10)};
    imported.id = QUuid::createUuid();
    startKeyed(q, 0);
    run();
    EXPECT_EQ(tracks()[2].clips, q.tracks[2].clips);
    EXPECT_EQ(tracks()[3].name, "Background");
    EXPECT_EQ(tracks()[3].clips.size(), 1);
}

TEST_F(Background, NeedsASelectedClip)
{
    start(Project {});
    (void)model->replaceBackground();
    EXPECT_EQ(model->status(), "Select the green-screen clip or photo first.");
    model->setSelection(Selection::clip(QUuid::createUuid()));
    (void)model->replaceBackground();
    EXPECT_EQ(model->status(), "Select the green-screen clip or photo first.");
    EXPECT_TRUE(dialogs.openPanels.empty());
    EXPECT_TRUE(imports.empty());
}

TEST_F(Background, CancelledPanelDoesNothing)
{
    startKeyed(Project {}, 2);
    const Project before = model->project();
    (void)model->replaceBackground();
    scheduler.advance(10);
    EXPECT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_TRUE(imports.empty());
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(model->status(), "");
}

TEST_F(Background, AnImportThatGivesNothingChangesNothing)
{
    importDelay = -1; // the file could not be read
    startKeyed(Project {}, 2);
    const Project before = model->project();
    run(60);
    EXPECT_EQ(model->project(), before);
    EXPECT_FALSE(model->canUndo());
}

// A file converted first (a camera format) arrives long after it was chosen, and is still placed.
TEST_F(Background, AConvertedFileIsPlacedWhenItArrives)
{
    importDelay = 90;
    startKeyed(Project {}, 2);
    run(100);
    ASSERT_EQ(tracks().size(), 6);
    EXPECT_EQ(tracks()[3].clips.size(), 1);
    EXPECT_TRUE(keyed().key.enabled);
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(Background, UsesTheKeyedClipAsItWasWhenTheFileWasChosen)
{
    importDelay = 2;
    startKeyed(Project {}, 2);
    dialogs.openReplies = {QUrl::fromLocalFile("/nonexistent/beach.mov")};
    (void)model->replaceBackground();
    scheduler.advance(0.5);
    (void)model->update(keyedID, [](Clip& c) {
        c.start = 10;
        c.duration = 1;
    });
    scheduler.advance(5);
    const Clip& bg = tracks()[3].clips[0];
    EXPECT_EQ(bg.start, 2);
    EXPECT_EQ(bg.duration, 6);
    EXPECT_TRUE(keyed().key.enabled);
}

TEST_F(Background, KeyedClipDeletedMeanwhileMeansNoChange)
{
    importDelay = 1;
    startKeyed(Project {}, 2);
    dialogs.openReplies = {QUrl::fromLocalFile("/nonexistent/beach.mov")};
    (void)model->replaceBackground();
    scheduler.advance(0.5);
    (void)model->edit(
        QStringLiteral("Delete clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips.clear(); });
    const auto steps = model->undoStack().size();
    scheduler.advance(5);
    EXPECT_EQ(model->undoStack().size(), steps + 1); // only the import's
    EXPECT_EQ(tracks().size(), 5);
    EXPECT_EQ(model->status(), "");
}

TEST_F(Background, ATrackAddedDuringTheImportNeverCostsTheKeyedClip)
{
    importDelay = 1;
    startKeyed(Project {}, 2);
    dialogs.openReplies = {QUrl::fromLocalFile("/nonexistent/beach.mov")};
    (void)model->replaceBackground();
    scheduler.advance(0.5);
    // A new top track: the keyed clip's track, index 2 when the file was chosen, is now index 3.
    model->addTrack(TrackKind::video);
    scheduler.advance(5);

    ASSERT_TRUE(model->clip(keyedID));
    EXPECT_TRUE(keyed().key.enabled);
    EXPECT_EQ(model->locate(keyedID)->track, 3);
    ASSERT_EQ(tracks().size(), 7);
    EXPECT_EQ(tracks()[4].name, "Background");
    ASSERT_EQ(tracks()[4].clips.size(), 1);
    EXPECT_EQ(tracks()[4].clips[0].name, "Beach (background)");
    EXPECT_EQ(tracks()[3].clips.size(), 1);
}

} // namespace

} // namespace tx::test
