// A picture keeps its sound through every gesture that cuts clips the user did not touch: a move,
// a typed nudge, a trim, a drop and a duplicate that cut back or remove a picture cut back or
// remove its linked sound the same way, a duplicate of a linked clip copies its partner as a pair
// of its own, and the status line names the sounds it took as it names the pictures.
#include "support/editor_fixture.h"

#include "editor/linked_clips.h"

#include <QStringList>
#include <algorithm>
#include <functional>

namespace tx::test {
namespace {

// The clip showing at t on a track (the first that covers it); null when none does.
const Clip* at(const Track& track, double t)
{
    for (const Clip& c : track.clips)
        if (c.start <= t && t < c.end())
            return &c;
    return nullptr;
}

// Samples the timeline at the middle of every frame: the picture seen is the clip of the topmost
// shown video track there; the sound heard is every clip there that is not muted, of a video track
// or an unmuted audio track. Each linked sound heard must belong to the picture seen (share its
// link), and a linked picture seen must be heard (unless `heardToo` is false). Names the first few
// times it is not so.
::testing::AssertionResult soundFollowsPicture(const Project& p, bool heardToo = true)
{
    const double fps = double(p.settings.fps);
    const auto frames = std::int64_t(std::ceil(p.duration() * fps));
    QStringList faults;
    int more = 0;
    const auto fault = [&](QString text) {
        if (faults.size() < 5)
            faults << text;
        else
            ++more;
    };
    for (std::int64_t k = 0; k < frames; ++k) {
        const double t = (double(k) + 0.5) / fps;
        const Clip* seen = nullptr;
        QList<const Clip*> heard;
        for (const Track& track : p.tracks) {
            const Clip* c = at(track, t);
            if (!c)
                continue;
            if (track.kind == TrackKind::video && !track.hidden && !seen)
                seen = c;
            if (!c->muted && !(track.kind == TrackKind::audio && track.muted))
                heard.append(c);
        }
        const QString when = QString::number(t, 'f', 3) + QStringLiteral(" s: ");
        for (const Clip* s : std::as_const(heard))
            if (s != seen && s->linkID && (!seen || seen->linkID != s->linkID))
                fault(when + s->name + QStringLiteral(" plays under ")
                    + (seen ? seen->name : QStringLiteral("no picture")));
        if (heardToo && seen && seen->linkID
            && std::none_of(
                heard.cbegin(), heard.cend(), [&](const Clip* s) { return s->linkID == seen->linkID; }))
            fault(when + seen->name + QStringLiteral(" shows without its sound"));
    }
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    if (more > 0)
        faults << QStringLiteral("and %1 more frames").arg(more);
    return ::testing::AssertionFailure() << faults.join(QStringLiteral("; ")).toStdString();
}

class LinkedCuts : public EditOps {
public:
    // Where the clip named lies: its track's name, start and end.
    struct Place {
        QString track;
        double start;
        double end;
    };
    std::optional<Place> placeOf(const QString& name) const
    {
        int t = -1;
        const Clip* c = findClipNamed(project(), name, &t);
        if (!c)
            return std::nullopt;
        return Place {project().tracks[t].name, c->start, c->end()};
    }

protected:
    void SetUp() override
    {
        EditOps::SetUp();
        model->setSnapping(false);
    }
};

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2". A (0–5 s) and
// B (5–10 s) on Video 1 with their sounds on Audio 1, at 25 frames a second.
TEST_F(LinkedCuts, TheSoundHeardAlwaysBelongsToThePictureSeen)
{
    using Gesture = std::function<void(EditorModel&, const LinkedCuts&)>;
    struct Expect {
        QString clip;
        QString track; // empty: the clip is gone
        double start = 0;
        double end = 0;
    };
    struct Row {
        const char* what;
        std::function<void(Project&)> more; // changes to the A and B project
        Gesture gesture;
        QList<Expect> after;
        QStringList said; // each in the status line
        std::size_t steps = 1;
        bool everyPictureHeard = true; // false: a picture may show without its sound somewhere
    };
    const auto none = [](Project&) {};
    const auto move = [](const char* name, double to, std::optional<int> track,
                          EditorModel::EditSource source) {
        return Gesture(
            [=](EditorModel& m, const LinkedCuts& f) { (void)m.move(f.idOf(name), to, track, source); });
    };
    const auto typed = EditorModel::EditSource::typed;
    const auto dragged = EditorModel::EditSource::dragged;
    const auto trim = [](const char* name, std::optional<double> left, std::optional<double> right) {
        return Gesture([=](EditorModel& m, const LinkedCuts& f) {
            (void)m.trim(f.idOf(name), left, right, EditorModel::EditSource::dragged);
        });
    };
    const auto duplicate = [](const char* name) {
        return Gesture([=](EditorModel& m, const LinkedCuts& f) {
            m.setSelection(Selection::clip(f.idOf(name)));
            (void)m.duplicateSelected();
        });
    };
    const auto drop = [](double at, double length) {
        return Gesture([=](EditorModel& m, const LinkedCuts&) {
            MediaItem item = media(length);
            item.name = QStringLiteral("C");
            (void)m.edit(QString(), noTracks(), [&](Project& p) { p.media.append(item); });
            m.clearHistory();
            (void)m.place(item, 2, at);
        });
    };
    const QString cutB = QStringLiteral("cut back B on Video 1 and B (sound) on Audio 1");
    const QString removedB = QStringLiteral("removed B on Video 1 and B (sound) on Audio 1");

    const Row rows[] = {
        {"a typed nudge of A by 1 s cuts B's picture and its sound to 6 s", none, move("A", 1, {}, typed),
            {{"A", "Video 1", 1, 6}, {"A (sound)", "Audio 1", 1, 6}, {"B", "Video 1", 6, 10},
                {"B (sound)", "Audio 1", 6, 10}},
            {cutB}},
        {"B nudged back by 1 s cuts A's end and its sound's", none, move("B", 4, {}, typed),
            {{"A", "Video 1", 0, 4}, {"A (sound)", "Audio 1", 0, 4}, {"B (sound)", "Audio 1", 4, 9}},
            {QStringLiteral("cut back A on Video 1 and A (sound) on Audio 1")}},
        {"A dragged over the whole of B removes B and its sound", none, move("A", 5, 2, dragged),
            {{"A", "Video 1", 5, 10}, {"A (sound)", "Audio 1", 5, 10}, {"B", "", 0, 0},
                {"B (sound)", "", 0, 0}},
            {removedB}},
        {"A dropped inside a longer B cuts B and its sound in two, pair by pair",
            [](Project& p) {
                p.tracks[2].clips[1].duration = 10;
                p.tracks[3].clips[1].duration = 10;
            },
            move("A", 8, 2, dragged),
            {{"A", "Video 1", 8, 13}, {"A (sound)", "Audio 1", 8, 13}, {"B", "Video 1", 5, 8},
                {"B (sound)", "Audio 1", 5, 8}},
            {cutB}},
        {"C dragged down from Video 2 onto Video 1 over A and B cuts both pictures and both sounds",
            [](Project& p) { addLinkedPair(p, QStringLiteral("C"), 3, 5, 1, 4); }, move("C", 3, 2, dragged),
            {{"C", "Video 1", 3, 8}, {"C (sound)", "Audio 2", 3, 8}, {"A", "Video 1", 0, 3},
                {"A (sound)", "Audio 1", 0, 3}, {"B", "Video 1", 8, 10}, {"B (sound)", "Audio 1", 8, 10}},
            {QStringLiteral(
                "cut back A on Video 1, B on Video 1, A (sound) on Audio 1 and B (sound) on Audio 1")}},
        {"C dragged down and later: its sound leaves Audio 2 for no other sound",
            [](Project& p) { addLinkedPair(p, QStringLiteral("C"), 3, 5, 1, 4); }, move("C", 4, 2, dragged),
            {{"C", "Video 1", 4, 9}, {"C (sound)", "Audio 2", 4, 9}, {"A", "Video 1", 0, 4},
                {"A (sound)", "Audio 1", 0, 4}, {"B", "Video 1", 9, 10}, {"B (sound)", "Audio 1", 9, 10}},
            {QStringLiteral("A (sound) on Audio 1")}},
        {"A's right edge dragged to 7 s cuts B and its sound to 7 s", none, trim("A", std::nullopt, 7),
            {{"A", "Video 1", 0, 7}, {"A (sound)", "Audio 1", 0, 7}, {"B", "Video 1", 7, 10},
                {"B (sound)", "Audio 1", 7, 10}},
            {cutB}},
        {"B's left edge dragged to 2 s cuts A and its sound",
            [](Project& p) {
                p.tracks[2].clips[1].inPoint = 5;
                p.tracks[3].clips[1].inPoint = 5;
            },
            trim("B", 2, std::nullopt),
            {{"B", "Video 1", 2, 10}, {"B (sound)", "Audio 1", 2, 10}, {"A", "Video 1", 0, 2},
                {"A (sound)", "Audio 1", 0, 2}},
            {QStringLiteral("cut back A on Video 1 and A (sound) on Audio 1")}},
        {"a picture whose sound does not line up trims alone, and B's sound is still cut with B",
            [](Project& p) { p.tracks[3].clips[0].duration = 4.5; }, trim("A", std::nullopt, 7),
            {{"A", "Video 1", 0, 7}, {"A (sound)", "Audio 1", 0, 4.5}, {"B", "Video 1", 7, 10},
                {"B (sound)", "Audio 1", 7, 10}},
            {cutB}, 1, false},
        {"a movie dropped over the cut between A and B cuts both and both sounds; its own sound goes "
         "where theirs was",
            none, drop(3.6, 3),
            {{"C", "Video 1", 3.6, 6.6}, {"C (sound)", "Audio 1", 3.6, 6.6}, {"A", "Video 1", 0, 3.6},
                {"A (sound)", "Audio 1", 0, 3.6}, {"B", "Video 1", 6.6, 10},
                {"B (sound)", "Audio 1", 6.6, 10}},
            {QStringLiteral("The sound is now on Audio 1"), QStringLiteral("A (sound) on Audio 1")}},
        {"Ctrl+D on A copies A and its sound over B, which goes with its sound", none, duplicate("A"),
            {{"B", "", 0, 0}, {"B (sound)", "", 0, 0}}, {removedB}},
        {"Ctrl+D on A's sound copies the sound and its picture", none, duplicate("A (sound)"),
            {{"B", "", 0, 0}, {"B (sound)", "", 0, 0}}, {removedB}},
        {"Ctrl+D on the last pair cuts nothing", none, duplicate("B"),
            {{"A", "Video 1", 0, 5}, {"B", "Video 1", 5, 10}, {"B (sound)", "Audio 1", 5, 10}}, {}},
        {"Ctrl+D with other sound on Audio 1: the copied sound goes on Audio 2",
            [](Project& p) {
                p.tracks[4].clips = {p.tracks[3].clips[1]};
                p.tracks[4].clips[0].start = 5;
                p.tracks[3].clips = {p.tracks[3].clips[0], makeClip("music", 6, 3)};
            },
            duplicate("A"), {{"B (sound)", "", 0, 0}, {"music", "Audio 1", 6, 9}},
            {QStringLiteral("A (sound) went on Audio 2, as Audio 1 has other sound there."),
                QStringLiteral("removed B on Video 1 and B (sound) on Audio 2")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Project p = twoLinkedPairs();
        row.more(p);
        load(p);
        const Project before = project();
        model->setStatus(QString());

        row.gesture(*model, *this);

        EXPECT_TRUE(soundFollowsPicture(project(), row.everyPictureHeard));
        for (const Expect& e : row.after) {
            SCOPED_TRACE(e.clip.toStdString());
            const std::optional<Place> now = placeOf(e.clip);
            if (e.track.isEmpty()) {
                EXPECT_FALSE(now) << "still on " << now->track.toStdString();
                continue;
            }
            ASSERT_TRUE(now);
            EXPECT_EQ(now->track, e.track);
            EXPECT_NEAR(now->start, e.start, 1e-9);
            EXPECT_NEAR(now->end, e.end, 1e-9);
        }
        const QString status = model->status();
        for (const QString& s : row.said)
            EXPECT_TRUE(status.contains(s)) << status.toStdString();
        if (row.said.isEmpty()) {
            EXPECT_EQ(status, QString());
        }
        // Every link holds a picture and its sound, no more: a clip cut in two left two pairs.
        QHash<QUuid, QList<TrackKind>> links;
        for (const Track& t : project().tracks)
            for (const Clip& c : t.clips)
                if (c.linkID)
                    links[*c.linkID].append(t.kind);
        for (auto it = links.cbegin(); it != links.cend(); ++it)
            EXPECT_EQ(it.value(), (QList<TrackKind> {TrackKind::video, TrackKind::audio}));
        EXPECT_EQ(steps(), row.steps);
        for (std::size_t i = 0; i < row.steps; ++i)
            model->undo();
        EXPECT_EQ(project().tracks, before.tracks);
    }
}

// Every clip the gesture took goes named: pictures and sounds alike, cut back or removed.
TEST_F(LinkedCuts, TheStatusNamesTheSoundsAsItNamesThePictures)
{
    Project p;
    addLinkedPair(p, QStringLiteral("A"), 0, 5, 2, 3);
    addLinkedPair(p, QStringLiteral("B"), 5, 2, 2, 3);
    addLinkedPair(p, QStringLiteral("D"), 7, 5, 2, 3);
    load(p);
    (void)model->move(idOf("A"), 4, std::nullopt, EditorModel::EditSource::dragged);
    EXPECT_EQ(model->status(),
        QStringLiteral("It cut back D on Video 1 and D (sound) on Audio 1, and removed B on Video 1 and B "
                       "(sound) on Audio 1. Undo brings them back."));
    EXPECT_TRUE(soundFollowsPicture(project()));
}

// A partner on a locked track stays as it is, as it does when its picture moves.
TEST_F(LinkedCuts, ASoundOnALockedTrackIsLeftAsItIs)
{
    Project p;
    addLinkedPair(p, QStringLiteral("A"), 0, 5, 2, 3);
    addLinkedPair(p, QStringLiteral("B"), 5, 5, 2, 4);
    p.tracks[4].locked = true;
    load(p);
    (void)model->move(idOf("A"), 1, std::nullopt, EditorModel::EditSource::typed);
    EXPECT_DOUBLE_EQ(placeOf("B")->start, 6);
    EXPECT_DOUBLE_EQ(placeOf("B (sound)")->start, 5);
    EXPECT_DOUBLE_EQ(placeOf("A (sound)")->start, 1);
}

// At the size of a long edit: three hundred one-second pairs, and a two-minute linked take dragged
// down onto them, a pair nudged, a pair duplicated.
TEST_F(LinkedCuts, HundredsOfPairsKeepTheirSound)
{
    struct Case {
        const char* what;
        std::function<void(EditorModel&, const LinkedCuts&)> gesture;
        QString said;
    };
    const Case cases[] = {
        {"a long take dragged down over 120 pairs",
            [](EditorModel& m, const LinkedCuts& f) {
                (void)m.move(f.idOf("take"), 50.5, 2, EditorModel::EditSource::dragged);
            },
            "removed P51 on Video 1, P52 on Video 1, P53 on Video 1, P54 on Video 1 and 234 more"},
        {"a pair nudged by half a second",
            [](EditorModel& m, const LinkedCuts& f) {
                (void)m.move(f.idOf("P100"), 100.5, std::nullopt, EditorModel::EditSource::typed);
            },
            "cut back P101 on Video 1 and P101 (sound) on Audio 1"},
        {"a pair duplicated",
            [](EditorModel& m, const LinkedCuts& f) {
                m.setSelection(Selection::clip(f.idOf("P100")));
                (void)m.duplicateSelected();
            },
            "removed P101 on Video 1 and P101 (sound) on Audio 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.settings.fps = 25;
        for (int i = 0; i < 300; ++i)
            addLinkedPair(p, QStringLiteral("P%1").arg(i), i, 1, 2, 3);
        addLinkedPair(p, QStringLiteral("take"), 350, 120, 1, 4);
        load(p);
        c.gesture(*model, *this);
        EXPECT_TRUE(model->status().contains(c.said)) << model->status().toStdString();
        EXPECT_TRUE(soundFollowsPicture(project()));
        EXPECT_EQ(steps(), 1u);
    }
}

// What a stretch taken out of a clip leaves: the same pieces the overlap resolution leaves, and no
// sliver where an edge lies within the slack of the stretch's.
TEST(LinkedClipsTakeOut, LeavesThePiecesOutsideTheStretch)
{
    struct Case {
        double start, duration, slack;
        LinkedClips::Outcome outcome;
        std::vector<std::pair<double, double>> remains;
    };
    using O = LinkedClips::Outcome;
    // The stretch runs from 4 to 6.
    const Case cases[] = {
        {0, 10, 0, O::split, {{0, 4}, {6, 10}}},
        {0, 4.0008, 0, O::untouched, {{0, 4.0008}}},
        {3.99, 1, 0, O::cut, {{3.99, 4}}},
        // Without slack, edges a rounding error past the stretch's leave slivers of a microsecond.
        {4 - 1e-12, 2 + 2e-12, 0, O::split, {{4 - 1e-12, 4 + 1e-6 - 1e-12}, {6, 6 + 1e-6}}},
        {4 - 1e-12, 2 + 2e-12, 1e-9, O::removed, {}},
        {4 - 1e-12, 6, 1e-9, O::cut, {{6, 10 - 1e-12}}},
        {5, 3, 0, O::cut, {{6, 8}}},
        {4.5, 1, 0, O::removed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        QList<Clip> out;
        QUuid tail;
        const Clip clip = makeClip("c", c.start, c.duration);
        EXPECT_EQ(LinkedClips::takeOut(clip, 4, 6, c.slack, out, &tail), c.outcome);
        ASSERT_EQ(out.size(), qsizetype(c.remains.size()));
        for (qsizetype i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].start, c.remains[std::size_t(i)].first, 1e-9);
            EXPECT_NEAR(out[i].end(), c.remains[std::size_t(i)].second, 1e-9);
        }
        if (c.outcome == O::split) {
            EXPECT_EQ(out[1].id, tail);
        }
        if (!out.isEmpty()) {
            EXPECT_EQ(out[0].id, clip.id);
        }
    }
}

} // namespace
} // namespace tx::test
