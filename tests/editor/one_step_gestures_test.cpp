// Every gesture is one undo step named after the gesture, whatever tracks it adds or sound it
// separates on the way, and one undo brings back the document as it was before it; a gesture that
// is refused leaves nothing behind, not even a track it would have added.
#include "support/editor_fixture.h"

#include <functional>

namespace tx::test {
namespace {

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
class OneStepGestures : public EditOps {
public:
    // Static and independent of the loaded project, so a row can also build items that are not in
    // the bin yet.
    static MediaItem bin(const QString& name, double duration, bool video, bool audio)
    {
        MediaItem m = media(duration, audio);
        m.id = QUuid::createUuid();
        m.name = name;
        m.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/") + name);
        m.hasVideo = video;
        return m;
    }
    // Looks the item up in the loaded document, so call it after load(). A missing name fails the
    // test without stopping it, since gtest's fatal macros need a void function; front() then only
    // supplies something to return and needs a bin that is not empty.
    const MediaItem& item(const QString& name) const
    {
        for (const MediaItem& m : project().media)
            if (m.name == name)
                return m;
        ADD_FAILURE() << "no media " << name.toStdString();
        return project().media.front();
    }
};

// Runs a table of gestures through one sequence of checks: build the document, run the gesture,
// compare the step count and tracks, then undo and compare the whole document. To cover another
// gesture, add a row.
TEST_F(OneStepGestures, EachGestureIsOneStepNamedAfterIt)
{
    using Source = EditorModel::EditSource;
    struct Row {
        const char* gesture;
        std::function<void(Project&)> more; // changes to the starting document
        std::function<EditResult(EditorModel&, const OneStepGestures&)> run;
        // 0 marks a gesture that must be refused: the result must then report no change, and the
        // label is not looked at.
        std::size_t steps;
        const char* label;
        // Counted against the tracks after load(), so tracks a row's own setup changes are not
        // included.
        int tracksAdded;
    };
    const auto none = [](Project&) {};
    const Row rows[] = {
        {"a start typed in the inspector", none,
            [](EditorModel& m, const OneStepGestures& f) {
                return m.move(f.idOf("A"), 12.5, std::nullopt, Source::typed);
            },
            1, "Move clip", 0},
        {"a movie with sound dropped on a lane: the clip and its sound", none,
            [](EditorModel& m, const OneStepGestures& f) { return m.place(f.item("Surf"), 2, 20); }, 1,
            "Add clip", 0},
        {"a movie with sound dropped on the new-track row: the track, the clip and its sound", none,
            [](EditorModel& m, const OneStepGestures& f) {
                return m.placeOnNewTrack(f.item("Surf"), m.dropStart(f.item("Surf"), 20));
            },
            1, "Add clip", 1},
        {"a song dropped on the new-track row", none,
            [](EditorModel& m, const OneStepGestures& f) { return m.placeOnNewTrack(f.item("Song"), 3); }, 1,
            "Add clip", 1},
        {"a movie dropped on an audio lane with every video track busy: routed to a new one",
            [](Project& p) {
                // Each Busy clip covers 15 to 35 s, so Surf, 6 s long at 20, fits on none of the
                // three video tracks, and lane 3 takes only sound. That leaves a new track as the
                // one place for its picture.
                for (int t = 0; t < 3; ++t)
                    p.tracks[t].clips.append(makeClip(QStringLiteral("Busy %1").arg(t), 15, 20));
            },
            [](EditorModel& m, const OneStepGestures& f) { return m.place(f.item("Surf"), 3, 20); }, 1,
            "Add clip", 1},
        {"three files dropped on a lane, one after another", none,
            [](EditorModel& m, const OneStepGestures& f) {
                return m.placeAll({f.item("Surf"), f.item("Clip"), f.item("Song")}, 2, 20);
            },
            1, "Add clip", 0},
        {"three files dropped on the new-track row, each on a track of its own", none,
            [](EditorModel& m, const OneStepGestures& f) {
                // With no track given each file gets a new one, hence 3. Surf's sound adds no
                // fourth, as the audio tracks already there have room.
                return m.placeAll({f.item("Surf"), f.item("Clip"), f.item("Song")}, std::nullopt, 20);
            },
            1, "Add clip", 3},
        {"a clip dragged onto the new-track row: the track and the move", none,
            [](EditorModel& m, const OneStepGestures& f) {
                return m.moveToNewTrack(f.idOf("A"), 4, m.project().tracks[2].id, false, Source::dragged);
            },
            1, "Move clip", 1},
        {"a linked picture dragged onto the new-track row: its sound follows in the same step",
            [](Project& p) {
                // The shared link identifier is what makes the two clips partners. Only one track
                // is expected to be added, so the sound must not bring a second.
                const QUuid link = QUuid::createUuid();
                p.tracks[2].clips[0].linkID = link;
                Clip sound = makeClip(QStringLiteral("A (sound)"), 0, 10);
                sound.linkID = link;
                p.tracks[3].clips = {sound};
            },
            [](EditorModel& m, const OneStepGestures& f) {
                return m.moveToNewTrack(f.idOf("A"), 4, m.project().tracks[2].id, false, Source::dragged);
            },
            1, "Move clip", 1},
        {"a clip of a locked track dragged onto the new-track row: refused, no track left behind",
            [](Project& p) { p.tracks[2].locked = true; },
            [](EditorModel& m, const OneStepGestures& f) {
                return m.moveToNewTrack(f.idOf("A"), 4, m.project().tracks[2].id, false, Source::dragged);
            },
            0, "", 0},
        {"two files an import hands over, dropped on a lane: into the bin and onto the timeline", none,
            [](EditorModel& m, const OneStepGestures&) {
                // These items are not in the project's media, so the step covers the bin as well
                // as the timeline and is named after the import. Its undo must take both items out
                // of the bin again.
                return m.placeAll({OneStepGestures::bin(QStringLiteral("New"), 4, true, true),
                                      OneStepGestures::bin(QStringLiteral("Newer"), 2, false, true)},
                    2, 20);
            },
            1, "Import media", 0},
        {"a new sequence from the tabs' plus: made and opened", none,
            [](EditorModel& m, const OneStepGestures&) { return m.newSequence(); }, 1, "New sequence", 0},
        {"a drop on a locked lane: refused, nothing added", [](Project& p) { p.tracks[2].locked = true; },
            [](EditorModel& m, const OneStepGestures& f) {
                // The other video tracks are not locked, yet the drop must not be routed to them.
                return m.placeAll({f.item("Surf"), f.item("Clip")}, 2, 20);
            },
            0, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gesture);
        Project p;
        p.media = {bin(QStringLiteral("Surf"), 6, true, true), bin(QStringLiteral("Clip"), 3, true, false),
            bin(QStringLiteral("Song"), 8, false, true)};
        p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 10)};
        // Runs after A is placed, because some rows change that clip or add beside it, and before
        // load(), so that the setup is not an undo step.
        row.more(p);
        load(p);
        // Keeps nearby clip edges from pulling a start away from the time given in the row.
        model->setSnapping(false);
        const Project before = project();

        const EditResult result = row.run(*model, *this);

        EXPECT_EQ(result.changed, row.steps > 0);
        // Fatal, because the undo below would mean nothing with a different number of steps. It
        // ends the whole test, so later rows do not run; the message shows the label of the last
        // step.
        ASSERT_EQ(steps(), row.steps) << model->undoLabel().value_or(QString()).toStdString();
        EXPECT_EQ(project().tracks.size(), before.tracks.size() + row.tracksAdded);
        // A refused gesture has no step to undo, so the document is compared directly and the undo
        // checks are skipped.
        if (row.steps == 0) {
            EXPECT_EQ(project(), before);
            continue;
        }
        EXPECT_EQ(model->undoLabel(), QString::fromUtf8(row.label));
        model->undo();
        EXPECT_EQ(model->status(), QStringLiteral("Undid: ") + QString::fromUtf8(row.label) + u'.');
        // Compares the whole document, so a leftover track, bin item, sound clip or sequence fails
        // here.
        EXPECT_EQ(project(), before);
    }
}

// The placing keeps to what the steps did one by one: a movie's sound on a linked clip, the second
// of several files where the first ends, a routed item on a track of its kind, and the status line.
TEST_F(OneStepGestures, PlacingInOneStepPutsEverythingWhereTheStepsDid)
{
    Project p;
    p.media = {bin(QStringLiteral("Surf"), 6, true, true), bin(QStringLiteral("Clip"), 3, true, false),
        bin(QStringLiteral("Song"), 8, false, true)};
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 10)};
    load(p);
    model->setSnapping(false);

    // Two movies and a song onto Video 1 from 20 s: the song is routed to an audio track.
    ASSERT_TRUE(model->placeAll({item("Surf"), item("Clip"), item("Song")}, 2, 20).changed);
    const Clip surf = *model->clip(idOf("Surf"));
    const Clip clip = *model->clip(idOf("Clip"));
    const Clip song = *model->clip(idOf("Song"));
    EXPECT_EQ(model->locate(surf.id)->track, 2);
    EXPECT_EQ(model->locate(clip.id)->track, 2);
    EXPECT_DOUBLE_EQ(surf.start, 20);
    // Surf lasts 6 s, so Clip starts at 20 + 6 = 26, and Song at 26 + 3 = 29, although Song lies
    // on another track.
    EXPECT_DOUBLE_EQ(clip.start, 26);
    EXPECT_DOUBLE_EQ(song.start, 29);
    EXPECT_EQ(project().tracks[model->locate(song.id)->track].kind, TrackKind::audio);
    const std::optional<Clip> sound = model->partner(surf.id);
    // Fatal, since the optional is dereferenced next.
    ASSERT_TRUE(sound);
    EXPECT_DOUBLE_EQ(sound->start, 20);
    EXPECT_EQ(project().tracks[model->locate(sound->id)->track].kind, TrackKind::audio);
    EXPECT_FALSE(model->partner(clip.id)); // no sound to separate
    EXPECT_EQ(model->status().toStdString(), "Song is sound only, so it went on Audio 1.");
    // After several files the last one placed is left selected, not the whole group.
    EXPECT_EQ(model->selection(), Selection::clip(song.id));
    EXPECT_EQ(steps(), 1u);

    // On an empty timeline the first of several goes to 0 and the next where it ends.
    load(p);
    (void)model->edit(QString(), wholeDocument(), [](Project& q) { q.tracks[2].clips.clear(); });
    // Emptying the track goes through edit(), so the history is cleared to let the count below
    // cover placeAll() alone. The bin is untouched, so item() still finds Clip.
    model->clearHistory();
    ASSERT_TRUE(model->placeAll({item("Clip"), item("Clip")}, std::nullopt, 12).changed);
    QList<double> starts;
    for (const Track& t : project().tracks)
        for (const Clip& c : t.clips)
            starts.append(c.start);
    // Each clip is on a new track, so the loop collects starts in track order, which need not be
    // time order.
    std::sort(starts.begin(), starts.end());
    // Only the first clip moves to 0. The second keeps to the drop time plus the first one's
    // length, 12 + 3 = 15.
    EXPECT_EQ(starts, (QList<double> {0, 15}));
    EXPECT_EQ(steps(), 1u);
}

} // namespace
} // namespace tx::test
