// What a user's hand does on the timeline never takes a clip the user did not touch without a word:
// a title or solid goes where nothing lies (never on the caption tracks), the sound of a moved
// picture goes where no other sound lies, and a move, trim or duplicate that cuts back or removes
// another clip names it on the status line.
#include "support/editor_fixture.h"

#include "editor/edit_losses.h"
#include "editor/interaction.h"
#include "editor/title_template.h"

#include <algorithm>
#include <functional>

namespace tx::test {

namespace {

// The kind is set on top of what makeClip builds. It defaults to media, so a row asks for a kind
// only where it matters, as the captions do by being titles.
Clip gestureClip(
    const QString& name, double start, double duration, Clip::ClipKind kind = Clip::ClipKind::media)
{
    Clip c = makeClip(name, start, duration);
    c.kind = kind;
    return c;
}

// Only the kind, name and clips are set; everything else stays as a default Track has it. The list
// is taken by value and moved in, so a caller can pass a temporary.
Track videoTrackNamed(const QString& name, QList<Clip> clips = {})
{
    Track t;
    t.kind = TrackKind::video;
    t.name = name;
    t.clips = std::move(clips);
    return t;
}

// The caption track as the captions leave it: lines close together over the first ten seconds.
Track captionsOf()
{
    using K = Clip::ClipKind;
    // The lines take 0.5..2.9, 3.0..4.6, 4.7..7.0 and 7.1..9.5. A five-second title at 3 would
    // take 3..8 and run over captions 2, 3 and 4, so one wrongly put on this track could not go
    // unnoticed.
    return videoTrackNamed(QStringLiteral("Captions"),
        {gestureClip("Caption 1", 0.5, 2.4, K::title), gestureClip("Caption 2", 3.0, 1.6, K::title),
            gestureClip("Caption 3", 4.7, 2.3, K::title), gestureClip("Caption 4", 7.1, 2.4, K::title)});
}

// At the playhead time of 3 that the rows use, this title takes 3..8. The gaps and busy clips in
// the rows are chosen around that span.
TitleTemplate fiveSeconds()
{
    TitleSettings s;
    s.text = QStringLiteral("NAME");
    return TitleTemplate(QStringLiteral("Lower Third"), s, -300, 5);
}

// The fixture is also handed to each gesture. Clip ids exist only once a row's project is built,
// so rows hold clip names and turn them into ids through idOf when the gesture runs.
class Gestures : public EditOps {
public:
    // An empty string means that no clip has the name. The index is read only after a successful
    // find, as it is still -1 otherwise.
    QString trackOf(const QString& name) const
    {
        int t = -1;
        if (!findClipNamed(project(), name, &t))
            return QString();
        return project().tracks[t].name;
    }
};

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2". The caption
// tracks, where a project has them, go on top.
TEST_F(Gestures, NoClipTheGestureDidNotNameIsCutOrRemovedUnlessTheStatusSaysSo)
{
    using Gesture = std::function<QSet<QString>(EditorModel&, Gestures&)>; // returns the named clips
    // `clip` must still exist after the gesture and lie on the track named by `track`. `status` is
    // a fragment the status line must contain, but an empty one is stricter: the status line must
    // then be empty.
    struct Row {
        const char* what;
        std::function<Project()> project;
        // The returned names are exempt from the loss check, since the user meant those clips to
        // change.
        Gesture gesture;
        // What the gesture must do beyond the rule: the clip's track, or a status it must say.
        QString clip;
        QString track;
        QString status;
    };
    // The time is captured by value because the gesture runs later, in the loop over the rows.
    // Only the new title is named, so a change to any clip already in the project counts as a
    // loss.
    const auto title = [](double at) {
        return Gesture([at](EditorModel& m, Gestures&) {
            m.setPlayhead(at);
            (void)m.addTitle(fiveSeconds());
            return QSet<QString> {QStringLiteral("Lower Third")};
        });
    };
    const auto solid = [](double at) {
        return Gesture([at](EditorModel& m, Gestures&) {
            m.setPlayhead(at);
            (void)m.addSolid(RGBA {0, 0, 0, 1}, QStringLiteral("Black"));
            return QSet<QString> {QStringLiteral("Black")};
        });
    };
    // The linked sound is named with its picture, since it is expected to follow. A name that
    // matches no clip does no harm: the set is only used to skip clips.
    const auto move = [](const char* name, double to, int track) {
        return Gesture([name, to, track](EditorModel& m, Gestures& g) {
            (void)m.move(g.idOf(name), to, track, EditorModel::EditSource::dragged);
            return QSet<QString> {name, QString::fromUtf8(name) + QStringLiteral(" (sound)")};
        });
    };
    // `left` and `right` are times on the timeline, and nullopt leaves that edge alone. Trimming
    // "v01 (sound)" does not put "v01" in the set, so in the L-cut row the picture must keep its
    // timing or be named in the status.
    const auto trim = [](const char* name, std::optional<double> left, std::optional<double> right) {
        return Gesture([name, left, right](EditorModel& m, Gestures& g) {
            (void)m.trim(g.idOf(name), left, right, EditorModel::EditSource::dragged);
            return QSet<QString> {name, QString::fromUtf8(name) + QStringLiteral(" (sound)")};
        });
    };
    // The captions go in before `more` runs, so the track indexes used in `more` already count
    // them. `more` is copied into the returned function, which is called long after this one has
    // returned.
    const auto captioned = [](std::function<void(Project&)> more) {
        return [more] {
            Project p;
            p.tracks.insert(0, captionsOf());
            more(p); // tracks: 0 Captions, 1 Video 3, 2 Video 2, 3 Video 1, 4 Audio 1, 5 Audio 2
            return p;
        };
    };
    // A clip over 0..30 covers the whole of 3..8, so a title placed at 3 finds no room on that
    // track.
    const auto busy = [](Project& p, int track, const QString& name) {
        p.tracks[track].clips.append(gestureClip(name, 0, 30));
    };
    // v01 (0..10) and v03 (20..30) with their sounds on Video 1 and Audio 1, v02 on Video 2 at
    // 40..46.
    const auto edit = [captioned](std::function<void(Project&)> more) {
        // Each pair puts its picture on track 3 and its sound on track 4, in time order. So on
        // both tracks clips[0] belongs to v01 and clips[1] to v03, which the rows below rely on.
        // `more` comes last so that it can change these clips.
        return captioned([more](Project& p) {
            addLinkedPair(p, QStringLiteral("v01"), 0, 10, 3, 4);
            addLinkedPair(p, QStringLiteral("v03"), 20, 10, 3, 4);
            p.tracks[2].clips.append(gestureClip("v02", 40, 6));
            more(p);
        });
    };
    const auto none = [](Project&) {};

    // v03 is 10 s long, which decides what each move hits. Moved to 5 its sound takes 5..15 and
    // meets v01's sound at 0..10. Moved to 34 it takes 34..44 and overlaps part of v02 (40..46),
    // which is cut back; moved to 37 it takes 37..47 and covers v02 whole, which is removed.
    const Row rows[] = {
        {"a title over captions, every other video track busy: a new track under the captions",
            captioned([busy](Project& p) {
                // With all three numbered video tracks covered, the only place left is a new
                // track, which takes the next free number, 4.
                busy(p, 1, "bg3");
                busy(p, 2, "bg2");
                busy(p, 3, "bg1");
            }),
            title(3), "Lower Third", "Video 4", "Added the title Lower Third on a new track, Video 4"},
        {"a title goes on the topmost free track, not the captions", captioned([busy](Project& p) {
             // Index 2, Video 2, is left free. Video 3 above it is busy, so the title has to look
             // further down instead of adding a track.
             busy(p, 1, "bg3");
             busy(p, 3, "bg1");
         }),
            title(3), "Lower Third", "Video 2", "Added the title Lower Third on Video 2 at 00:00:03:00."},
        {"a title passes over a locked empty track and the highlight track", captioned([busy](Project& p) {
             // This second insert at 0 pushes every track down by one more: Captions is now 1,
             // Video 3 is 2, Video 2 is 3 and Video 1 is 4. The locked track is therefore Video 3,
             // which is empty but must not be used.
             p.tracks.insert(0, videoTrackNamed(QStringLiteral("Captions Highlight")));
             p.tracks[2].locked = true;
             busy(p, 3, "bg2");
             busy(p, 4, "bg1");
         }),
            title(3), "Lower Third", "Video 4", "on a new track, Video 4"},
        {"a title in a gap of a busy track goes there",
            [] {
                // There are no captions here, so index 0 is Video 3. Its gap runs from 2.5 to 8.5
                // and holds the title's 3..8, so a track with clips on it can still be free where
                // it matters.
                Project p;
                p.tracks[0].clips = {gestureClip("early", 0, 2.5), gestureClip("late", 8.5, 4)};
                p.tracks[1].clips = {gestureClip("under", 0, 30)};
                return p;
            },
            title(3), "Lower Third", "Video 3", "on Video 3"},
        {"a solid goes on the bottom-most free track", captioned([busy](Project& p) { busy(p, 3, "bg1"); }),
            solid(3), "Black", "Video 2", "Added the colour Black on Video 2 at 00:00:03:00."},
        {"a solid with every track busy or locked: a new track under every video track",
            captioned([busy](Project& p) {
                // Video 2 has no clips but is locked, so it counts as taken just like the two busy
                // tracks.
                busy(p, 1, "bg3");
                p.tracks[2].locked = true;
                busy(p, 3, "bg1");
            }),
            solid(3), "Black", "Video 4", "on a new track, Video 4"},
        {"a picture moved up over another takes its sound to the next free audio track", edit(none),
            move("v03", 5, 2), "v03 (sound)", "Audio 2",
            "v03 (sound) went on Audio 2, as Audio 1 has other sound there."},
        {"a moved picture's sound stays on its own track where that is free",
            edit([](Project& p) { p.tracks[4].clips.removeAt(0); }), move("v03", 5, 2), "v03 (sound)",
            "Audio 1", ""},
        {"no free audio track (one busy, one locked): a new one",
            edit([](Project& p) { p.tracks[5].locked = true; }), move("v03", 5, 2), "v03 (sound)", "Audio 3",
            "went on Audio 3"},
        {"a move along its own track keeps the sound off other sound", edit([](Project& p) {
             // v03's sound would take 35..45. Music and voice both cover 30..50, so neither
             // existing audio track has room and a third is needed, even though the picture stays
             // on its own track.
             p.tracks[4].clips.append(gestureClip("music", 30, 20));
             p.tracks[5].clips.append(gestureClip("voice", 30, 20));
         }),
            move("v03", 35, 3), "v03 (sound)", "Audio 3", "went on Audio 3"},
        {"a picture dropped onto another is cut back, and said", edit(none), move("v03", 34, 2), "v03",
            "Video 2", "It cut back v02 on Video 2. Undo brings it back."},
        {"a picture dropped over a whole clip removes it, and said", edit(none), move("v03", 37, 2), "v03",
            "Video 2", "removed v02 on Video 2"},
        {"a right edge over the next clip cuts it and its sound, and says so", edit(none),
            trim("v01", std::nullopt, 23), "v01", "Video 1",
            "cut back v03 on Video 1 and v03 (sound) on Audio 1"},
        {"a left edge over the clip before it cuts it back, and says so", edit([](Project& p) {
             // Pulling the left edge from 20 to 6 needs 14 s of source before the current in
             // point, and 20 gives enough. v03 then reaches over 6..10 of v01. The sound gets the
             // same in point so that the pair can be extended together.
             p.tracks[3].clips[1].inPoint = 20;
             p.tracks[4].clips[1].inPoint = 20;
         }),
            trim("v03", 6, std::nullopt), "v03", "Video 1",
            "cut back v01 on Video 1 and v01 (sound) on Audio 1"},
        {"an L-cut edge: a sound dragged under the next picture cuts the next sound, and says so",
            edit([](Project& p) { p.tracks[4].clips[0].linkID.reset(); }),
            trim("v01 (sound)", std::nullopt, 23), "v01 (sound)", "Audio 1",
            "It cut back v03 (sound) on Audio 1. Undo brings it back."},
        {"a trim of a clip on its own touches nothing else and says nothing", edit(none),
            trim("v02", std::nullopt, 44), "v02", "Video 2", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Project before = row.project();
        load(before);
        // Cleared so that the rows expecting an empty status see only what the gesture itself
        // said.
        model->setStatus(QString());
        const QSet<QString> gestureNamed = row.gesture(*model, *this);
        // Copied now, so that the checks below do not depend on what the later undo does to the
        // status line.
        const QString status = model->status();
        ASSERT_TRUE(findClipNamed(project(), row.clip)) << "the gesture lost its own clip";
        EXPECT_EQ(trackOf(row.clip), row.track);
        if (row.status.isEmpty()) {
            EXPECT_EQ(status, QString());
        } else {
            EXPECT_TRUE(status.contains(row.status)) << status.toStdString();
        }
        // The rule itself: every clip the gesture did not name that is gone or changed its timing
        // is named on the status line.
        for (const Track& t : before.tracks)
            for (const Clip& c : t.clips) {
                if (gestureNamed.contains(c.name))
                    continue;
                // Clips are matched by name across all tracks, so names must be unique within a
                // row's project. Only presence and timing are compared: a clip that changed track
                // but kept its timing is not counted as lost.
                const Clip* now = findClipNamed(project(), c.name);
                const bool lost = !now || now->start != c.start || now->duration != c.duration
                    || now->inPoint != c.inPoint;
                if (lost) {
                    EXPECT_TRUE(status.contains(c.name)) << c.name.toStdString() << " went without a word";
                }
                // Captions get a stricter rule than other clips: naming one in the status line
                // does not excuse changing it.
                if (t.name == QStringLiteral("Captions")) {
                    EXPECT_FALSE(lost) << c.name.toStdString() << ": a caption was touched";
                }
            }
        for (const Track& t : project().tracks)
            EXPECT_TRUE(std::is_sorted(t.clips.cbegin(), t.clips.cend(),
                [](const Clip& a, const Clip& b) { return a.start < b.start; }))
                << t.name.toStdString() << " is out of time order";
        // A gesture may add a track, move a linked sound and cut other clips, yet all of it must
        // be a single step. The one undo must then restore the whole document, added tracks
        // included.
        EXPECT_EQ(steps(), 1u) << "one gesture, one undo step";
        model->undo();
        EXPECT_EQ(project(), before);
    }
}

// A solid is a background: with every video track busy at the playhead it goes on a new track under
// all of them, above the sound, so that it never covers the pictures, titles and captions above.
TEST_F(Gestures, ASolidWithNoFreeTrackGoesUnderEveryVideoTrack)
{
    Project p;
    p.tracks.insert(0, captionsOf());
    // Index 0 is the captions, so 1 to 3 are the three default video tracks, and all of them are
    // covered at the playhead.
    for (int t = 1; t <= 3; ++t)
        p.tracks[t].clips = {gestureClip(QStringLiteral("bg%1").arg(t), 0, 30)};
    load(p);
    model->setPlayhead(3);
    (void)model->addSolid(RGBA {0, 0, 0, 1}, QStringLiteral("Black"));
    int track = -1;
    ASSERT_TRUE(findClipNamed(project(), QStringLiteral("Black"), &track));
    // Index 4 was Audio 1 before the solid was added. The new track is inserted there, below the
    // last video track, and pushes the audio tracks down by one.
    EXPECT_EQ(track, 4);
    EXPECT_EQ(project().tracks[track].kind, TrackKind::video);
    EXPECT_EQ(project().tracks[track + 1].name, QStringLiteral("Audio 1"));
    EXPECT_EQ(project().tracks[0].name, QStringLiteral("Captions"));
    // A title still goes on top, under the captions.
    (void)model->addTitle(fiveSeconds());
    ASSERT_TRUE(findClipNamed(project(), QStringLiteral("Lower Third"), &track));
    // The solid's track is taken from 3 onwards as well, so the title also needs a new track. It
    // goes in at index 1, directly below the captions.
    EXPECT_EQ(track, 1);
}

TEST_F(Gestures, ANewTitleOrSolidIsAnnouncedAsPlaced)
{
    Project p;
    p.tracks[2].clips = {gestureClip("bed", 0, 30)};
    load(p);
    QList<QUuid> placed;
    // A connection to a lambda without a context object is called directly, so the list is already
    // up to date when addTitle or addSolid returns.
    QObject::connect(&model->interaction(), &Interaction::placed, [&](const QUuid& c) { placed << c; });
    model->setPlayhead(2);
    (void)model->addTitle(fiveSeconds());
    ASSERT_EQ(placed.size(), 1);
    // The announced id must already lead to a clip in the project, so a listener can look it up.
    EXPECT_EQ(model->clip(placed[0])->name, QStringLiteral("Lower Third"));
    (void)model->addSolid(RGBA {1, 1, 1, 1}, QStringLiteral("White"));
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(model->clip(placed[1])->name, QStringLiteral("White"));
    // Moves, trims and cuts place nothing.
    (void)model->move(idOf("bed"), 1, std::nullopt, EditorModel::EditSource::dragged);
    (void)model->trim(idOf("bed"), std::nullopt, 20, EditorModel::EditSource::dragged);
    // The bed now runs from about 1 to 20, so the playhead at 10 is inside it and there is a clip
    // to split.
    model->setPlayhead(10);
    (void)model->splitAtPlayhead();
    EXPECT_EQ(placed.size(), 2);
}

TEST(EditLossSentence, NamesEachLostClipWithItsTrackAndCountsTheRest)
{
    using L = EditLosses::Loss;
    struct Case {
        QList<L> cut, removed;
        const char* sentence;
    };
    // The last sentence follows the total: one loss is "it", while one cut and one removal
    // together are "them". A comma comes before "and removed" only when the list of cuts has an
    // "and" of its own. Five losses are still named one by one, and no losses give an empty
    // sentence.
    const Case cases[] = {
        {{}, {}, ""},
        {{{"a", "Video 1"}}, {}, "It cut back a on Video 1. Undo brings it back."},
        {{}, {{"a", "Audio 1"}, {"b", "Audio 2"}},
            "It removed a on Audio 1 and b on Audio 2. Undo brings them back."},
        {{{"a", "V"}}, {{"b", "A"}}, "It cut back a on V and removed b on A. Undo brings them back."},
        {{{"a", "V"}, {"b", "V"}}, {{"c", "A"}},
            "It cut back a on V and b on V, and removed c on A. Undo brings them back."},
        {{{"a", "V"}, {"b", "V"}, {"c", "V"}, {"d", "V"}, {"e", "V"}}, {},
            "It cut back a on V, b on V, c on V, d on V and e on V. Undo brings them back."},
    };
    for (const Case& c : cases) {
        EditLosses losses;
        losses.cut = c.cut;
        losses.removed = c.removed;
        EXPECT_EQ(lossSentence(losses), QString::fromUtf8(c.sentence));
    }
}

TEST(EditLossSentence, OnlyChangedTracksAreLookedAtAndNamedClipsLeftOut)
{
    Project before;
    before.tracks[2].clips = {makeClip("a", 0, 5), makeClip("b", 5, 5), makeClip("c", 10, 5)};
    // This track is the same before and after, so it must add nothing to either list.
    before.tracks[3].clips = {makeClip("s", 0, 5)};
    // The copy keeps the clip ids, so the id of a taken from `before` also identifies it in
    // `after`.
    Project after = before;
    after.tracks[2].clips[1].duration = 2; // b cut back
    after.tracks[2].clips.removeAt(2); // c removed
    after.tracks[2].clips[0].start = 1; // a is the clip the edit is about
    // The start of a changed too, so its absence from both lists shows that the ids passed here
    // are left out.
    const EditLosses l = EditLosses::between(before, after, {before.tracks[2].clips[0].id});
    EXPECT_EQ(l.cut, (QList<EditLosses::Loss> {{"b", "Video 1"}}));
    EXPECT_EQ(l.removed, (QList<EditLosses::Loss> {{"c", "Video 1"}}));
    EXPECT_TRUE(EditLosses::between(before, before, {}).empty());
}

} // namespace

} // namespace tx::test
