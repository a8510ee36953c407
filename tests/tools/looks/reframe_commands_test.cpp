/*
 * Drives the reframe commands autoReframe() and makeShapeVersion() on an editor model with fake
 * dialogs and a fixed detector. A command first answers on the spot with an alert or a status, and
 * where there is work it leaves a background job running. Tests must call finish() before they
 * look at the reframed clips, because the job's result reaches the project only there. The
 * detector setup is shared outside the fixture, so it is set before each test and cleared after
 * it.
 */
#include "editor/dialog_fakes.h"
#include "platform/vision/subject_detector.h"
#include "support/editor_fixture.h"
#include "tools/looks/reframe_commands.h"

#include <QThreadPool>

namespace tx::test {

namespace {

// Finds one salient region at a fixed place, or nothing.
class FixedSubject : public SubjectDetector {
public:
    // Given in fractions of the picture; a test clears it to play a clip in which no one is found.
    std::optional<ImageRect> box;
    std::vector<SubjectObservation> faces(const RgbaBitmap&) override { return {}; }
    std::vector<SubjectObservation> people(const RgbaBitmap&) override { return {}; }
    std::vector<SubjectObservation> salientObjects(const RgbaBitmap&) override
    {
        if (!box)
            return {};
        return {{0.9, *box}};
    }
};

// A 1920 × 1080 project whose clips show one generated 2-second file; the detector and the
// processor count are fixed for the test.
class ReframeCommands : public EditOps {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        make();
        file = dir->filePath(QStringLiteral("shot.mp4"));
        // The file is really 192 × 108. The commands work from the size shot() puts on the media
        // item, so this one file serves as both wide and tall footage.
        ASSERT_TRUE(makeMedia(file, {"-f", "lavfi", "-i", "testsrc2=size=192x108:rate=30:duration=2"}));
        detector = std::make_shared<FixedSubject>();
        detector->box = ImageRect {0.25, 0.4, 0.1, 0.2}; // middle at x 0.3
        // The setup shares ownership of the detector, so a test can still change its box through
        // the fixture's pointer.
        setReframeSetup({detector, 2});
    }
    void TearDown() override
    {
        // A job may still be running when a test ends early, so it is drained before its setup is
        // cleared and the fixture's directory goes away.
        finish();
        setReframeSetup({});
    }

    MediaItem shot(SizeD size = {1920, 1080}, bool exists = true)
    {
        MediaItem m = media(2, false);
        // gone.mp4 is never created, which makes the item's file a missing one.
        m.url = QUrl::fromLocalFile(exists ? file : dir->filePath(QStringLiteral("gone.mp4")));
        m.size = size;
        return m;
    }

    // Clips named C0, C1, … of the media one after another on "Video 1".
    QList<QUuid> load(const QList<MediaItem>& items)
    {
        Project p;
        for (int i = 0; i < items.size(); ++i) {
            p.media.append(items[i]);
            // Clip i starts at 2 × i and lasts 2 seconds, so the clips touch without gaps.
            p.tracks[2].clips.append(makeClip(QStringLiteral("C%1").arg(i), 2.0 * i, 2, items[i].id));
        }
        // The base class name is spelled out because this load() hides the inherited one.
        EditOps::load(p);
        QList<QUuid> ids;
        for (const Clip& c : clips(2))
            ids << c.id;
        return ids;
    }

    // Lets the background job finish and applies its result on the main thread.
    void finish()
    {
        // The order matters: the job has to end first, as a result queued after runPending() would
        // stay unapplied.
        reframeJobPool().waitForDone();
        scheduler.runPending();
    }

    FakeDialogs dialogs;
    QString file;
    std::shared_ptr<FixedSubject> detector;
};

const QString fineTune = QStringLiteral("Fine-tune with Position in the clip's settings.");

TEST_F(ReframeCommands, EveryClipSkipsClipsThatFitOrWerePlacedByHand)
{
    // The first clip has the frame's own shape. The second does not, but the offset given to it
    // below counts as placed by hand, so neither qualifies.
    const QList<QUuid> ids = load({shot({1920, 1080}), shot({1080, 1920})});
    (void)model->update(ids[1], [](Clip& c) { c.transform.x.value = 120; });
    // Drops the step made by the update above, so that steps() counts what the command does and
    // nothing else.
    model->clearHistory();
    const Project before = project();
    (void)autoReframe(*model, true);
    EXPECT_EQ(model->status(),
        "Every clip already fills the frame (or has been placed by hand), so there's nothing to reframe.");
    // Draining the pool first means a job started by mistake would show up as a changed project.
    finish();
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(ReframeCommands, TheSelectedClipNeedsAnotherShapeOrExtraZoom)
{
    const QList<QUuid> ids = load({shot({1920, 1080})});
    model->setSelection(Selection::clip(ids[0]));
    (void)autoReframe(*model, false);
    // For a selected clip the refusal is an alert, whereas the run over all clips above only sets
    // the status.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "This clip already fills the frame");
    EXPECT_TRUE(dialogs.alerts[0].second.contains("open Auto Reframe\u2026 and choose some extra zoom"));

    // With extra zoom the same clip is reframed, and placed-by-hand does not matter for it.
    (void)model->update(ids[0], [](Clip& c) { c.transform.x.value = 120; });
    model->clearHistory();
    ReframeOptions zoomed;
    zoomed.zoom = 1.2;
    (void)autoReframe(*model, false, zoomed);
    EXPECT_EQ(model->status(), "Auto Reframe: looking for people in 1 clip\u2026");
    finish();
    const Clip c = *model->clip(ids[0]);
    // The clip already has the frame's shape, so the extra zoom is the whole scale.
    EXPECT_DOUBLE_EQ(c.transform.scale.value, 1.2);
    EXPECT_TRUE(c.transform.scale.keys.isEmpty());
    // The subject at x 0.3 pulls the picture right, within the travel of (1.2 − 1) × 1920 / 2.
    EXPECT_GT(c.transform.x.value, 100);
    // Centring the subject would take (0.5 − 0.3) × 1.2 × 1920 = 460.8 pixels, so a move that
    // ignored the travel would fail here.
    EXPECT_LE(c.transform.x.value, 192);
    EXPECT_TRUE(model->status().startsWith("Reframed 1 clip (")) << model->status().toStdString();
    EXPECT_EQ(steps(), 1u);
}

TEST_F(ReframeCommands, AVerticalVersionIsANewFirstTabReframedInThreeSteps)
{
    Project p;
    const MediaItem m = shot();
    p.media = {m};
    p.tracks[2].clips = {makeClip("Wide", 0, 2, m.id)};
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 1, "Beat"}};
    SequenceStore other;
    other.name = "Other";
    other.tracks = Project::defaultTracks();
    p.otherSequences = QList<SequenceStore> {other};
    EditOps::load(p);
    // Taken before the command so that the parked sequence can be compared with it.
    const QList<Track> original = project().tracks;

    (void)makeShapeVersion(ReframeShape {ReframeShape::vertical}, *model);
    EXPECT_EQ(model->status(),
        "Made \"Main cut (Vertical 9:16)\" as 1080\u00d71920. Auto Reframe: looking for people in 1 "
        "clip\u2026");
    // finish() has not run yet: the new frame size, tabs and copied tracks are in place before any
    // clip is reframed.
    EXPECT_EQ(project().settings.width, 1080);
    EXPECT_EQ(project().settings.height, 1920);
    QStringList tabs;
    for (const auto& tab : model->sequenceNames())
        tabs << tab.second;
    EXPECT_EQ(tabs, QStringList({"Main cut (Vertical 9:16)", "Main cut", "Other"}));
    // The sequence it came from is parked unchanged; the other one keeps its own size now.
    EXPECT_EQ((*project().otherSequences)[0].tracks, original);
    // This sequence was loaded with no size set on it. Now that the project's size has turned
    // vertical, it needs a copy of the old one or it would change shape too.
    ASSERT_TRUE((*project().otherSequences)[1].settings);
    EXPECT_EQ((*project().otherSequences)[1].settings->width, 1920);
    EXPECT_EQ(project().markers, p.markers);
    // The copy gets fresh ids for its tracks and clips, so they cannot be confused with those in
    // the parked sequence.
    EXPECT_NE(project().tracks[2].clips[0].id, original[2].clips[0].id);
    EXPECT_NE(project().tracks[2].id, original[2].id);

    finish();
    const Clip c = project().tracks[2].clips[0];
    // Fitted to a width of 1080 the picture is 607.5 high, and filling 1920 takes 1920 / 607.5 =
    // 3.1605.
    EXPECT_NEAR(c.transform.scale.value, 3.1605, 1e-4);
    // The subject sits 0.2 left of the middle of a picture now about 3413 pixels wide, so it moves
    // right by about 683. That is inside the travel of (3413 − 1080) / 2, about 1167.
    EXPECT_NEAR(c.transform.x.value, 0.2 * 3.1605 * 1080, 2);
    EXPECT_TRUE(
        model->status().startsWith("Made \"Main cut (Vertical 9:16)\" as 1080\u00d71920. Reframed 1 clip ("))
        << model->status().toStdString();
    EXPECT_TRUE(model->status().endsWith(fineTune));
    EXPECT_EQ(steps(), 3u);

    // A second version gets a name of its own.
    (void)model->switchSequence((*project().otherSequences)[0].id);
    (void)makeShapeVersion(ReframeShape {ReframeShape::vertical}, *model);
    finish();
    // The switch back to "Main cut" gives the same base name again, so a number has to tell the
    // two versions apart.
    EXPECT_EQ(model->sequenceNames().first().second, "Main cut (Vertical 9:16) 2");
}

TEST_F(ReframeCommands, VersionsRefuseAnEmptyTimelineAndSayWhenEverythingFits)
{
    EditOps::load(Project {});
    (void)makeShapeVersion(ReframeShape {ReframeShape::vertical}, *model);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "The timeline is empty");
    EXPECT_EQ(dialogs.alerts[0].second,
        "Put some clips on the timeline first, then make the Vertical 9:16 version.");
    // The refusal comes before any sequence is parked.
    EXPECT_FALSE(project().otherSequences);

    load({shot({1920, 1080})});
    (void)makeShapeVersion(ReframeShape {ReframeShape::wide}, *model);
    // A version in the frame's present shape is still made, but it needs no job, so the status is
    // final without finish().
    EXPECT_EQ(model->status(),
        "Made \"Main cut (Widescreen 16:9)\" as 1920\u00d71080. Every clip already fits that shape.");
    EXPECT_EQ(project().settings.width, 1920);
}

TEST_F(ReframeCommands, TheSummaryNamesClipsWithoutAnyone)
{
    detector->box.reset();
    struct Case {
        int clips;
        QString tail;
    };
    // One clip checks the singular wording; five check the plural and that the list of names stops
    // after three.
    for (const Case& c : {Case {1, "No one was found in C0, so it's centred."},
             Case {5, "No one was found in C0, C1, C2\u2026, so they're centred."}}) {
        QList<MediaItem> items;
        for (int i = 0; i < c.clips; ++i)
            items << shot({1080, 1920});
        // Loading replaces the whole project, so the second case starts without the first one's
        // clips.
        load(items);
        (void)autoReframe(*model, true);
        finish();
        const QString expected = QStringLiteral("Reframed %1 (0 camera keyframes). ")
                                     .arg(c.clips == 1 ? QStringLiteral("1 clip") : QStringLiteral("5 clips"))
            + fineTune + " " + c.tail;
        EXPECT_EQ(model->status(), expected);
        for (const Clip& clip : clips(2)) {
            // A tall clip fitted to a height of 1080 is 607.5 wide, so filling 1920 takes the same
            // 3.1605 as a wide clip in a tall frame.
            EXPECT_NEAR(clip.transform.scale.value, 1920.0 / 1080 * 1920 / 1080, 1e-9);
            EXPECT_EQ(clip.transform.x.value, 0);
        }
    }
}

TEST_F(ReframeCommands, MissingFilesAndDeletedClips)
{
    load({shot({1080, 1920}, false)});
    (void)autoReframe(*model, true);
    // No clip has a file to analyse, so the message is there at once and no job has to be waited
    // for.
    EXPECT_EQ(
        model->status(), "Auto Reframe: the clips' files can't be found (moved or on an unplugged drive).");

    // A clip deleted while the job runs is left out; the count still includes it.
    const QList<QUuid> ids = load({shot({1080, 1920}), shot({1080, 1920})});
    (void)autoReframe(*model, true);
    (void)model->edit("Delete", wholeDocument(), [&](Project& p) { p.tracks[2].clips.removeFirst(); });
    // The result covers both clips but one no longer exists when it is applied; that must not stop
    // the other from getting its own.
    finish();
    EXPECT_TRUE(model->status().startsWith("Reframed 2 clips (")) << model->status().toStdString();
    ASSERT_EQ(clips(2).size(), 1);
    // The survivor is the second clip, whose scale rises from 1 to about 3.16.
    EXPECT_GT(clips(2)[0].transform.scale.value, 1);
}

} // namespace

} // namespace tx::test
