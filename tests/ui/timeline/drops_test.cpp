/*
 * Drives drops onto timeline lanes, and onto the zone that makes a new track, without a real drag:
 * positions are given in points, along with a list of files and a list of payload texts. While a
 * drag hovers, dropUpdated shows either a ghost, held in the model's shared Interaction, or a
 * line, held in the lane's own optional. performDrop removes the preview at once, but a text takes
 * effect only when events are processed, so the tests call processEvents before they look at the
 * project. Files go to a callback that just records them.
 */
#include "support/editor_fixture.h"

#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/kit/payload.h"
#include "ui/timeline/lane_drop.h"
#include "ui/timeline/lane_layout.h"
#include "ui/timeline/new_track_drop.h"

#include <QCoreApplication>

namespace tx::test {

namespace {

class DropsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        item.name = "four";
        item.duration = 4;
        item.hasVideo = true;
        Project p = sample(); // "A" 0..5 and "B" 5..8 on track 2
        p.media = {item};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        // With snapping off and 80 points per second, a drop at x lands at exactly x / 80 seconds:
        // 800 gives 10.
        model->setSnapping(false);
        model->viewport().setPps(80);
        // Records the call and edits nothing, so after a file drop the project must still equal
        // its earlier copy.
        services.dropFiles
            = [this](EditorModel&, const QList<QUrl>& files, std::optional<int> track, double t) {
                  droppedFiles.append({files, track, t});
              };
        services.effectByID = [](const QString& id) -> std::optional<EffectPresetRef> {
            // The one known id has a colon of its own, so the text "fx:glow:soft" must be split at
            // its first colon only.
            if (id == "glow:soft") {
                EffectInstance layer;
                layer.presetID = id;
                layer.engine = "glow";
                return EffectPresetRef {id, "Glow", {layer}};
            }
            return std::nullopt;
        };
        services.transitionByID = [](const QString& id) -> std::optional<TransitionPresetRef> {
            if (id == "t.cross")
                return TransitionPresetRef {id, "Cross", "Dissolves", "cross", {}};
            return std::nullopt;
        };
    }
    // Gives the first match in track order, or a null id when no clip has that name.
    QUuid clipID(const QString& name) const
    {
        for (const Track& t : model->project().tracks)
            for (const Clip& c : t.clips)
                if (c.name == name)
                    return c.id;
        return {};
    }

    struct Dropped {
        QList<QUrl> files;
        // Empty when the files were dropped on the new-track zone and not on a lane.
        std::optional<int> track;
        double t;
    };
    MediaItem item;
    TimelineDropServices services;
    QList<Dropped> droppedFiles;
};

TEST_F(DropsTest, GhostFollowsTheDragFromLaneToLaneInEitherOrder)
{
    // A media item set as the drag is what makes the lanes show a ghost. Without it they show a
    // line, as the next test checks.
    model->interaction().setDragMedia(item);
    std::optional<double> x1, x2;
    LaneDrop lane1(*model, services, 1, x1);
    LaneDrop lane2(*model, services, 2, x2);

    lane1.dropUpdated(10 * 80);
    // Track 1, start 800 / 80 = 10 s, length 4 s taken from the item. The line stays unset, as a
    // lane shows one preview or the other.
    EXPECT_EQ(model->interaction().ghost(), (Ghost {1, 10, 4}));
    EXPECT_FALSE(x1.has_value());

    // Exit first, then update.
    lane1.dropExited();
    lane2.dropUpdated(10 * 80);
    EXPECT_EQ(model->interaction().ghost(), (Ghost {2, 10, 4}));
    // Update first, then the late exit of the other lane leaves the ghost alone.
    lane1.dropUpdated(10 * 80);
    lane2.dropUpdated(10 * 80);
    lane1.dropExited();
    EXPECT_EQ(model->interaction().ghost(), (Ghost {2, 10, 4}));

    int published = 0;
    // Connected after the ghost already stands at 10 s on lane 2, so the count covers only the
    // repeated update.
    QObject::connect(&model->interaction(), &Interaction::ghostChanged, [&] { ++published; });
    lane2.dropUpdated(10 * 80);
    EXPECT_EQ(published, 0); // same position: nothing published
}

TEST_F(DropsTest, OtherDragsShowALineAndLeavingRemovesIt)
{
    std::optional<double> x;
    LaneDrop lane(*model, services, 1, x);
    lane.dropUpdated(123);
    // The line keeps the pointer's position in points; it is not turned into seconds.
    EXPECT_EQ(x, 123);
    EXPECT_FALSE(model->interaction().ghost().has_value());
    lane.dropExited();
    EXPECT_FALSE(x.has_value());
}

TEST_F(DropsTest, MediaDropClearsThePreviewBeforePlacing)
{
    model->interaction().setDragMedia(item);
    std::optional<double> x;
    LaneDrop lane(*model, services, 1, x);
    lane.dropUpdated(800);
    // Starts out filled, so that finding it empty at the end proves two things: the signal was
    // emitted, and no ghost was left by then.
    std::optional<Ghost> ghostWhenPlaced {Ghost {}};
    QObject::connect(
        model.get(), &EditorModel::documentChanged, [&] { ghostWhenPlaced = model->interaction().ghost(); });
    EXPECT_TRUE(lane.performDrop(800, {}, {Payload::make(item.id)}));
    // Checked before processEvents: performDrop itself must end the preview and the drag, without
    // waiting for the payload to be handled.
    EXPECT_FALSE(model->interaction().ghost().has_value());
    EXPECT_FALSE(model->interaction().dragMedia().has_value());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ghostWhenPlaced.has_value());
    ASSERT_EQ(model->project().tracks[1].clips.size(), 1);
    EXPECT_DOUBLE_EQ(model->project().tracks[1].clips[0].start, 10);
}

struct TextDropCase {
    const char* name;
    QString text; // "%1" stands for the media item's id
    // Multiplied by 80 in the test to get the pointer's position in points.
    double atSeconds;
    QString effectOn; // the clip that gets the effect, "" for none
    QString transitionOn;
};

class TextDropTest : public DropsTest, public ::testing::WithParamInterface<TextDropCase> { };

TEST_P(TextDropTest, AppliesToTheClipUnderThePointerOnly)
{
    const TextDropCase& c = GetParam();
    // A is selected in every case, so an effect that went to the selection and not to the clip
    // under the pointer would show up on A.
    model->setSelection(Selection::clip(clipID("A")));
    std::optional<double> x;
    LaneDrop lane(*model, services, 2, x);
    const Project before = model->project();
    // The second text is a valid effect in each case. When the first one is of no use, as
    // "tr:none" at 1 s over A, the clip must stay bare: there is no falling back to the next text.
    lane.performDrop(c.atSeconds * 80, {}, {c.text, "fx:glow:soft"});
    QCoreApplication::processEvents();
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
        const Clip clip = *model->clip(clipID(name));
        // Compares two booleans, so it also fails when a clip that should be left alone gets
        // something.
        EXPECT_EQ(!clip.effects.isEmpty(), name == c.effectOn) << name.toStdString();
        EXPECT_EQ(clip.transitionIn.has_value(), name == c.transitionOn) << name.toStdString();
    }
    // Where nothing is expected, the whole project is compared, which also catches changes outside
    // A and B.
    if (c.effectOn.isEmpty() && c.transitionOn.isEmpty()) {
        EXPECT_EQ(model->project(), before);
    }
}

// A is 0..5 and B is 5..8, so a clip's end does not belong to it: a drop at 5 s goes to B. 20 s
// lies past both clips.
INSTANTIATE_TEST_SUITE_P(Cases, TextDropTest,
    ::testing::Values(TextDropCase {"effectAtMeetingTimeGoesToLaterClip", "fx:glow:soft", 5, "B", ""},
        TextDropCase {"effectOnEmptySpaceDoesNothing", "fx:glow:soft", 20, "", ""},
        TextDropCase {"unknownEffectDoesNothing", "fx:nope", 1, "", ""},
        TextDropCase {"transitionOnClip", "tr:t.cross", 6, "", "B"},
        TextDropCase {"otherKindIgnored", "xx:t.cross", 6, "", ""},
        TextDropCase {"notAPayload", "hello", 6, "", ""},
        TextDropCase {"onlyFirstTextCounts", "tr:none", 1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropsTest, FilesWinOverText)
{
    std::optional<double> x;
    LaneDrop lane(*model, services, 3, x);
    const Project before = model->project();
    // 160 points are 2 s. The text alone would be a valid payload, but the presence of a file
    // makes the lane ignore it.
    lane.performDrop(160, {QUrl::fromLocalFile("/tmp/a.mov")}, {"fx:glow:soft"});
    QCoreApplication::processEvents();
    ASSERT_EQ(droppedFiles.size(), 1);
    EXPECT_EQ(droppedFiles[0].track, 3);
    EXPECT_DOUBLE_EQ(droppedFiles[0].t, 2);
    EXPECT_EQ(model->project(), before);
}

TEST_F(DropsTest, PayloadArrivingAfterItsTrackWentAwayDoesNothing)
{
    std::optional<double> x;
    LaneDrop lane(*model, services, 4, x);
    lane.performDrop(80, {}, {"fx:glow:soft"});
    Project p = model->project();
    // The edit falls between performDrop and processEvents, the gap in which a dropped payload is
    // still waiting.
    p.tracks.removeLast();
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const Project before = model->project();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->project(), before);
}

TEST_F(DropsTest, PayloadFollowsItsTrackByIdentityNotByIndex)
{
    std::optional<double> x;
    // The lane's own track goes away and another track with a clip under the drop time takes its
    // index: nothing may land there.
    LaneDrop gone(*model, services, 2, x);
    gone.performDrop(80, {}, {"fx:glow:soft"});
    Project p = model->project();
    Track other = p.tracks[3];
    // C covers 0..4 and so the drop time of 80 / 80 = 1 s. A lookup by index would find C and give
    // it the effect.
    other.clips = {makeClip("C", 0, 4)};
    p.tracks.removeAt(2);
    p.tracks[2] = other;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const Project before = model->project();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->project(), before);

    // A track above removed meanwhile: the payload still reaches the clip it was dropped on.
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = sample(); });
    LaneDrop shifted(*model, services, 2, x);
    shifted.performDrop(80, {}, {"fx:glow:soft"});
    p = model->project();
    // Removing track 0 moves the lane's track from index 2 to 1, which is why the effect is looked
    // for on tracks[1].
    p.tracks.removeAt(0);
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    QCoreApplication::processEvents();
    EXPECT_EQ(model->project().tracks[1].clips[0].effects.size(), 1);
}

TEST_F(DropsTest, RemovedMediaItemDoesNothingSilently)
{
    std::optional<double> x;
    LaneDrop lane(*model, services, 1, x);
    lane.performDrop(80, {}, {Payload::make(QUuid::createUuid())});
    const Project before = model->project();
    // Cleared after the drop and before the payload is handled, so any message written while
    // handling it would be seen.
    model->setStatus("");
    QCoreApplication::processEvents();
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(model->status(), "");
}

TEST_F(DropsTest, NewTrackZonePlacesBinItemsAtThePlayheadAndFilesAtThePointer)
{
    model->interaction().setDragMedia(item);
    model->setPlayhead(3);
    const qsizetype tracks = model->project().tracks.size();
    // Unlike a lane, this zone goes on past texts it cannot use: the effect and the malformed id
    // are skipped, and the third text places the item.
    NewTrackDrop::perform(
        *model, services, 800, {}, {"fx:glow:soft", "media:not-a-uuid", Payload::make(item.id)});
    EXPECT_FALSE(model->interaction().dragMedia().has_value());
    QCoreApplication::processEvents();
    ASSERT_EQ(model->project().tracks.size(), tracks + 1);
    bool found = false;
    for (const Track& t : model->project().tracks)
        for (const Clip& c : t.clips)
            if (c.mediaID == item.id) {
                found = true;
                // The start is the playhead's 3 s and not the pointer's 800 / 80 = 10 s.
                EXPECT_DOUBLE_EQ(c.start, 3);
                EXPECT_EQ(t.kind, TrackKind::video);
                // A single clip on the track shows that the item got a track of its own.
                EXPECT_EQ(t.clips.size(), 1);
            }
    EXPECT_TRUE(found);

    NewTrackDrop::perform(
        *model, services, 800, {QUrl::fromLocalFile("/tmp/a.mov")}, {Payload::make(item.id)});
    QCoreApplication::processEvents();
    ASSERT_EQ(droppedFiles.size(), 1);
    // No track is passed on, and the time is the pointer's 10 s this time. The track count stays
    // put because the callback only records.
    EXPECT_FALSE(droppedFiles[0].track.has_value());
    EXPECT_DOUBLE_EQ(droppedFiles[0].t, 10);
    EXPECT_EQ(model->project().tracks.size(), tracks + 1);
}

TEST_F(DropsTest, LaneLayoutAndEmptySpaceClick)
{
    // The shade alternates between even and odd lanes.
    EXPECT_DOUBLE_EQ(LaneLayout::shade(0), 0.22);
    EXPECT_DOUBLE_EQ(LaneLayout::shade(1), 0.32);
    EXPECT_DOUBLE_EQ(LaneLayout::shade(2), 0.22);
    // Left 2 * 80 = 160, width 1 * 80 = 80, and 3 points kept free above and below: 66 - 6 = 60.
    EXPECT_EQ(LaneLayout::clipRect(makeClip("c", 2, 1), 80, 66), QRectF(160, 3, 80, 60));
    // 0.05 s would be 4 points wide; a ghost is drawn at least 6 wide.
    EXPECT_EQ(LaneLayout::ghostRect(Ghost {0, 1, 0.05}, 80, 66), QRectF(80, 3, 6, 60));

    model->setSelection(Selection::clip(clipID("A")));
    model->setSelectedCuts({clipID("B")});
    // One click on empty space clears both the clip selection and the selected cuts, and moves the
    // playhead to 520 / 80 = 6.5 s.
    LaneLayout::emptySpaceClick(*model, 6.5 * 80);
    EXPECT_TRUE(model->selection().isNone());
    EXPECT_TRUE(model->selectedCuts().isEmpty());
    EXPECT_DOUBLE_EQ(model->playhead(), 6.5);
}

} // namespace

} // namespace tx::test
