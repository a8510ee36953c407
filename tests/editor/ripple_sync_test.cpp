#include "editor/ripple_delete.h"
#include "support/editor_fixture.h"

#include <QHash>
#include <functional>

namespace tx::test {
namespace {

class RippleSync : public EditOps {
protected:
    // `count` movies of `length` seconds end to end on "Video 1", each with its sound on "Audio 1".
    static Project linkedRow(int count, double length)
    {
        Project p;
        for (int i = 0; i < count; ++i) {
            const QUuid link = QUuid::createUuid();
            Clip picture = makeClip(QStringLiteral("P%1").arg(i), i * length, length);
            picture.linkID = link;
            picture.muted = true;
            Clip sound = makeClip(QStringLiteral("S%1").arg(i), i * length, length);
            sound.linkID = link;
            p.tracks[2].clips.append(picture);
            p.tracks[3].clips.append(sound);
        }
        return p;
    }

    // Every clip with a link starts and ends with every other clip of its link.
    void expectPairsTogether() const
    {
        QHash<QUuid, Clip> first;
        for (const Track& t : project().tracks)
            for (const Clip& c : t.clips) {
                if (!c.linkID)
                    continue;
                const auto it = first.constFind(*c.linkID);
                if (it == first.constEnd()) {
                    first.insert(*c.linkID, c);
                    continue;
                }
                EXPECT_DOUBLE_EQ(c.start, it->start)
                    << c.name.toStdString() << " left " << it->name.toStdString();
                EXPECT_DOUBLE_EQ(c.end(), it->end()) << c.name.toStdString();
            }
    }

    // No two clips of a track overlap by more than the tolerated millisecond.
    void expectNoOverlaps() const
    {
        for (const Track& t : project().tracks)
            for (qsizetype i = 1; i < t.clips.size(); ++i)
                EXPECT_LE(t.clips[i - 1].end(), t.clips[i].start + 0.001 + 1e-9)
                    << t.name.toStdString() << ": " << t.clips[i - 1].name.toStdString() << " runs into "
                    << t.clips[i].name.toStdString();
    }

    const Clip* named(const QString& name) const
    {
        for (const Track& t : project().tracks)
            for (const Clip& c : t.clips)
                if (c.name == name)
                    return &c;
        return nullptr;
    }
};

// The user's steps: cuts at 10 s and 15 s with Ctrl+B, the piece between them ripple deleted.
// Every later picture moves left by 5 s and its sound with it, at the size of a short film and of
// a long edit.
TEST_F(RippleSync, EveryLaterPictureKeepsItsSound)
{
    model->setSnapping(false);
    for (const int count : {11, 3000}) {
        SCOPED_TRACE(count);
        const Project p = linkedRow(count, 8);
        load(p);
        for (const double t : {10.0, 15.0}) {
            model->setPlayhead(t);
            (void)model->splitAtPlayhead();
        }
        const Project cut = project();
        const auto piece = std::find_if(
            clips(2).cbegin(), clips(2).cend(), [](const Clip& c) { return std::abs(c.start - 10) < 1e-9; });
        ASSERT_NE(piece, clips(2).cend());
        ASSERT_DOUBLE_EQ(piece->duration, 5);
        model->setSelection(Selection::clip(piece->id));
        const std::size_t before = steps();

        const EditResult result = model->deleteSelected(true);
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(model->status(), QStringLiteral("Closed up 5.00 s on Video 1 and Audio 1."));
        ASSERT_EQ(clips(2).size(), count + 1);
        ASSERT_EQ(clips(3).size(), count + 1);
        expectPairsTogether();
        expectNoOverlaps();
        // The piece before the cut at 10 is followed at once by the piece after 15, then the rest.
        EXPECT_DOUBLE_EQ(clips(2)[1].end(), 10);
        EXPECT_DOUBLE_EQ(clips(2)[2].start, 10);
        EXPECT_DOUBLE_EQ(clips(2)[2].end(), 11);
        EXPECT_DOUBLE_EQ(clips(3).last().start, (count - 1) * 8 - 5);
        EXPECT_DOUBLE_EQ(project().duration(), count * 8 - 5);

        model->undo();
        EXPECT_EQ(project(), cut);
    }
}

// Video 1 and Audio 1 lose a pair; the next pair sits after a gap, which stays. A clip linked to a
// moving picture on Audio 2 (hidden) follows it, an unlinked clip there stays; Audio 1, which lost
// the removed sound, closes up its unlinked clip too; the locked Video 2 keeps its linked clip.
TEST_F(RippleSync, LinkedTracksCloseUpTogetherExceptLockedOnes)
{
    model->setSnapping(false);
    Project p;
    const auto linked = [](const QString& name, double start, double duration, const QUuid& link) {
        Clip c = makeClip(name, start, duration);
        c.linkID = link;
        return c;
    };
    const QUuid a = QUuid::createUuid(), r = QUuid::createUuid(), b = QUuid::createUuid(),
                c = QUuid::createUuid();
    p.tracks[2].clips
        = {linked("A", 0, 4, a), linked("R", 4, 3, r), linked("B", 9, 3, b), linked("C", 12, 2, c)};
    p.tracks[3].clips = {linked("A sound", 0, 4, a), linked("R sound", 4, 3, r), linked("B sound", 9, 3, b),
        makeClip("voice", 13, 1)};
    p.tracks[4].clips = {makeClip("music", 0, 8), linked("C sound", 12, 2, c)};
    p.tracks[4].hidden = true;
    p.tracks[1].clips = {linked("B overlay", 9, 3, b)};
    p.tracks[1].locked = true;
    load(p);
    model->setSelection(Selection::clip(p.tracks[2].clips[1].id));

    (void)model->deleteSelected(true);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Closed up 3.00 s on Video 1, Audio 1 and Audio 2. Video 2 is locked and stayed as it was."));
    EXPECT_FALSE(named("R"));
    EXPECT_FALSE(named("R sound"));
    const QList<std::pair<QString, double>> starts {{"A", 0}, {"A sound", 0}, {"B", 6}, {"B sound", 6},
        {"C", 9}, {"C sound", 9}, {"voice", 10}, {"music", 0}, {"B overlay", 9}};
    for (const auto& [name, start] : starts) {
        const Clip* clip = named(name);
        ASSERT_TRUE(clip) << name.toStdString();
        EXPECT_DOUBLE_EQ(clip->start, start) << name.toStdString();
    }
    expectNoOverlaps();
    expectOneUndoStepBackTo(p);
}

// A clip that stays where a linked clip would land stops the close-up short on every track, so
// nothing overlaps and no pair drifts apart; with no room at all only the removal happens.
TEST_F(RippleSync, AClipThatStaysLimitsHowFarEveryTrackMoves)
{
    model->setSnapping(false);
    struct Case {
        double musicEnd; // of the unlinked clip on Audio 2, from 0
        double closed; // seconds every moving clip moves
        QString status;
    };
    const QList<Case> cases {
        {6, 6, QStringLiteral("Closed up 6.00 s on Video 1, Audio 1 and Audio 2.")},
        {11, 1, QStringLiteral("Closed up 1.00 s on Video 1, Audio 1 and Audio 2.")},
        {12, 0, QStringLiteral("Deleted the clip; nothing after it moved to close the gap.")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.musicEnd);
        Project p = linkedRow(3, 6); // P0 0..6, P1 6..12, P2 12..18
        const QUuid link = *p.tracks[2].clips[2].linkID;
        Clip echo = makeClip("echo", 12, 6);
        echo.linkID = link;
        p.tracks[4].clips = {makeClip("music", 0, k.musicEnd), echo};
        load(p);
        model->setSelection(Selection::clip(p.tracks[2].clips[1].id));
        (void)model->deleteSelected(true);
        EXPECT_EQ(model->status(), k.status);
        const Clip* last = named("P2");
        ASSERT_TRUE(last);
        EXPECT_NEAR(last->start, 12 - k.closed, 0.0011);
        EXPECT_EQ(named("S2")->start, last->start);
        EXPECT_NEAR(named("echo")->start, last->start, 1e-9)
            << "the echo moved by another amount than its picture";
        expectNoOverlaps();
        expectOneUndoStepBackTo(p);
    }
}

// A ripple delete closes up its own track and its linked partners' only; the status names the other
// tracks that hold clips reaching into or past the removed piece, which are now out of step with
// what moved, and leaves out those that end before it, those with nothing after it and locked ones.
TEST_F(RippleSync, TheStatusNamesTheTracksThatStayedBehind)
{
    model->setSnapping(false);
    const auto track = [](TrackKind kind, const QString& name, QList<Clip> clips) {
        Track t;
        t.kind = kind;
        t.name = name;
        t.clips = std::move(clips);
        return t;
    };
    struct Case {
        const char* what;
        std::function<void(Project&)> more;
        QString status;
    };
    const Case cases[] = {
        {"a second camera, a recorder and music run on",
            [&](Project& p) {
                p.tracks[1].clips = {makeClip("close-up", 0, 60)};
                p.tracks[4].clips = {makeClip("recorder", 2.3, 60)};
                p.tracks.append(
                    track(TrackKind::audio, QStringLiteral("Audio 3"), {makeClip("sting", 0, 3)}));
                p.tracks.append(
                    track(TrackKind::audio, QStringLiteral("Audio 4"), {makeClip("music", 0, 90)}));
            },
            QStringLiteral("Closed up 3.60 s on Video 1 and Audio 1. Video 2, Audio 2 and Audio 4 stayed "
                           "where they were.")},
        {"one track runs on; a hidden one counts, a locked one does not",
            [&](Project& p) {
                p.tracks[0].clips = {makeClip("logo", 20, 5)};
                p.tracks[0].hidden = true;
                p.tracks[4].clips = {makeClip("recorder", 0, 60)};
                p.tracks[4].locked = true;
            },
            QStringLiteral("Closed up 3.60 s on Video 1 and Audio 1. Video 3 stayed where it was.")},
        {"a clip ending with the piece lay over it, and now over what took its place",
            [&](Project& p) { p.tracks[1].clips = {makeClip("b", 0, 13.6)}; },
            QStringLiteral("Closed up 3.60 s on Video 1 and Audio 1. Video 2 stayed where it was.")},
        {"a clip ending where the piece begins is not behind",
            [&](Project& p) { p.tracks[1].clips = {makeClip("b", 0, 10)}; },
            QStringLiteral("Closed up 3.60 s on Video 1 and Audio 1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pairs at 0..10, 10..13.6 (the piece) and 13.6..40 on Video 1 and Audio 1.
        Project p = linkedRow(3, 10);
        for (const int t : {2, 3}) {
            p.tracks[t].clips[1].duration = 3.6;
            p.tracks[t].clips[2].start = 13.6;
            p.tracks[t].clips[2].duration = 26.4;
        }
        c.more(p);
        load(p);
        model->setSelection(Selection::clip(p.tracks[2].clips[1].id));
        (void)model->deleteSelected(true);
        EXPECT_EQ(model->status(), c.status);
        expectPairsTogether();
    }
}

// Deleting without ripple leaves every other clip in place and says nothing of closing up.
TEST_F(RippleSync, APlainDeleteMovesNothing)
{
    const Project p = linkedRow(4, 2);
    load(p);
    model->setStatus(QStringLiteral("before"));
    model->setSelection(Selection::clip(p.tracks[3].clips[1].id));
    (void)model->deleteSelected(false);
    EXPECT_EQ(model->status(), QStringLiteral("before"));
    ASSERT_EQ(clips(2).size(), 3);
    EXPECT_DOUBLE_EQ(clips(2)[1].start, 4);
    EXPECT_DOUBLE_EQ(clips(3)[1].start, 4);
}

// The Blade tool cuts on the frame that holds the clicked time, as a cut at a typed timecode does;
// a time snapped onto the clip's own edge cuts nothing, even where that edge lies between frames.
TEST_F(RippleSync, TheBladeCutsOnTheFrameGrid)
{
    struct Case {
        std::int64_t fps;
        double clicked;
        double cut; // where the pieces meet; none: no cut
        bool snapping;
        QString status;
    };
    const QList<Case> cases {
        {30, 25.404, 25.4, false, QStringLiteral("Cut at 00:00:25:12.")},
        {30, 25.43, 25.4, false, QStringLiteral("Cut at 00:00:25:12.")},
        {30, 25.43334, 25.4333333333, false, QStringLiteral("Cut at 00:00:25:13.")},
        {25, 3.03, 3.0, false, QStringLiteral("Cut at 00:00:03:00.")},
        {24, 1.0, 1.0, false, QStringLiteral("Cut at 00:00:01:00.")},
        {60, 7.99, 7.9833333333, false, QStringLiteral("Cut at 00:00:07:59.")},
        // The clip ends at 40.025, between frames: snapped onto that edge, nothing is cut, where
        // the frame holding it (from 40.0) would have cut off a sliver.
        {30, 40.02, -1, true, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clicked);
        Project p = linkedPair(0, 40.025);
        p.settings.fps = k.fps;
        load(p);
        model->setSnapping(k.snapping);
        model->setStatus(QString());
        const QUuid picture = p.tracks[2].clips[0].id;
        (void)model->blade(picture, k.clicked);
        EXPECT_EQ(model->status(), k.status);
        if (k.cut < 0) {
            EXPECT_EQ(project(), p);
            continue;
        }
        for (const int track : {2, 3}) {
            ASSERT_EQ(clips(track).size(), 2);
            EXPECT_NEAR(clips(track)[0].end(), k.cut, 1e-9);
            EXPECT_NEAR(clips(track)[1].start, k.cut, 1e-9);
            const double frames = clips(track)[1].start * double(k.fps);
            EXPECT_NEAR(frames, std::round(frames), 1e-6) << "between frames";
        }
    }
}

} // namespace
} // namespace tx::test
