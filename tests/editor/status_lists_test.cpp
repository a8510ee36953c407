// What the status line names after an edit: a ripple delete names every other track whose clips
// at or after the removed piece stayed where they were, those lying inside it included; a gesture
// that cut other clips names every one of them when the names fit, and counts only what does not.
#include "editor/edit_losses.h"
#include "editor/track_names.h"
#include "support/editor_fixture.h"

#include <functional>

namespace tx::test {
namespace {

// Both builders return plain values and leave the model alone, so a case can still change the
// project before load() hands it over.
class RippleStatus : public EditOps {
protected:
    // Three 10 s pictures with their sound on "Video 1" and "Audio 1".
    static Project threePairs()
    {
        Project p;
        for (int i = 0; i < 3; ++i) {
            // A new link id for each pass ties one picture to its own sound and to nothing else.
            // That is why deleting P1 closes up Video 1 and Audio 1 together, while P0 and P2 are
            // not deleted with it.
            const QUuid link = QUuid::createUuid();
            Clip picture = makeClip(QStringLiteral("P%1").arg(i), 10.0 * i, 10);
            picture.linkID = link;
            Clip sound = makeClip(QStringLiteral("P%1 (sound)").arg(i), 10.0 * i, 10);
            sound.linkID = link;
            p.tracks[2].clips.append(picture);
            p.tracks[3].clips.append(sound);
        }
        return p;
    }
    static Track captions(const QList<std::pair<double, double>>& lines)
    {
        // Each pair holds a start and an end in seconds, while makeClip takes a start and a
        // length: {12.5, 14} becomes a clip at 12.5 that lasts 1.5 s.
        Track t;
        t.kind = TrackKind::video;
        t.name = captionsTrackName;
        for (const auto& [from, to] : lines) {
            Clip line = makeClip(QStringLiteral("Line"), from, to - from);
            line.kind = Clip::ClipKind::title;
            line.title = TitleSettings {};
            t.clips.append(line);
        }
        return t;
    }
};

TEST_F(RippleStatus, TracksWhoseClipsLieInsideTheRemovedPieceAreNamedToo)
{
    model->setSnapping(false);
    struct Case {
        const char* what;
        // Runs on the project before it is loaded and picks tracks by index: 1 is Video 2, 2 Video
        // 1, 3 Audio 1 and 4 Audio 2.
        std::function<void(Project&)> more;
        QString status;
    };
    // The removed piece is P1, from 10 to 20 s, in each case. Speech at 12 to 18 lies inside it, a
    // title at 8 to 12 crosses its start, and music at 0 to 60 covers it whole.
    const Case cases[] = {
        {"a speech clip and its captions inside the removed whole clip",
            [](Project& p) {
                // The speech goes in before the captions track is prepended. Prepending moves the
                // other tracks down by one, so index 4 would then be Audio 1 and its three sounds
                // would be overwritten.
                p.tracks[4].clips = {makeClip("speech", 12, 6)};
                p.tracks.prepend(captions({{12.5, 14}, {14.5, 17.5}}));
            },
            QStringLiteral("Closed up 10.00 s on Video 1 and Audio 1. Captions and Audio 2 stayed where they "
                           "were.")},
        {"a title reaching into the piece from before it",
            [](Project& p) { p.tracks[1].clips = {makeClip("title", 8, 4)}; },
            QStringLiteral("Closed up 10.00 s on Video 1 and Audio 1. Video 2 stayed where it was.")},
        {"music running on past the piece",
            [](Project& p) { p.tracks[4].clips = {makeClip("music", 0, 60)}; },
            QStringLiteral("Closed up 10.00 s on Video 1 and Audio 1. Audio 2 stayed where it was.")},
        {"clips ending where the piece begins, or before it",
            [](Project& p) {
                // The title ends at 8 + 2 = 10 s, exactly where the piece begins. Touching the
                // start is not reaching into it, so Video 2 goes unnamed.
                p.tracks[1].clips = {makeClip("title", 8, 2)};
                p.tracks[4].clips = {makeClip("sting", 0, 5)};
            },
            QStringLiteral("Closed up 10.00 s on Video 1 and Audio 1.")},
        {"captions inside the piece on a locked track: said as locked, not as left behind",
            [](Project& p) {
                p.tracks.prepend(captions({{12.5, 14}}));
                p.tracks[0].locked = true;
            },
            QStringLiteral("Closed up 10.00 s on Video 1 and Audio 1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p = threePairs();
        c.more(p);
        load(p);
        QUuid piece;
        // The linked sound is called "P1 (sound)", so comparing the whole name finds the picture
        // alone.
        for (const Track& t : project().tracks)
            for (const Clip& clip : t.clips)
                if (clip.name == QStringLiteral("P1"))
                    piece = clip.id;
        model->setSelection(Selection::clip(piece));
        // An ASSERT inside the loop ends the whole test, so the cases after a failed delete do not
        // run.
        ASSERT_TRUE(model->deleteSelected(true).changed);
        EXPECT_EQ(model->status().toStdString(), c.status.toStdString());
        // The rule stands: the other tracks never move.
        for (const Track& t : project().tracks)
            if (t.name != QStringLiteral("Video 1") && t.name != QStringLiteral("Audio 1"))
                for (const Track& was : p.tracks)
                    if (was.id == t.id) {
                        // Tracks are paired by id, not by position, and their whole clip lists are
                        // compared with p, which still holds the state from before the delete.
                        EXPECT_EQ(t.clips, was.clips) << t.name.toStdString();
                    }
    }
}

TEST(LossLists, EveryNameWhenTheyFitAndNeverAndOneMore)
{
    using L = EditLosses::Loss;
    // Numbers start at 1 and are padded to two digits, so the names have equal length and only
    // their count decides what fits.
    const auto takes = [](int n, const QString& track) {
        QList<L> out;
        for (int i = 1; i <= n; ++i)
            out.append({QStringLiteral("Interview take %1 (sound)").arg(i, 2, 10, QLatin1Char('0')), track});
        return out;
    };
    struct Case {
        const char* what;
        QList<L> cut, removed;
        const char* sentence;
    };
    // Names and count must add up to the losses: three takes give 1 name and 2 more, twelve give 2
    // names and 10 more. With three, naming a second take would leave just one to count, so the
    // sentence stops after the first.
    const Case cases[] = {
        {"four short names: all four",
            {{"v01", "Video 1"}, {"v02", "Video 1"}, {"v03", "Video 2"}, {"v04", "Video 2"}}, {},
            "It cut back v01 on Video 1, v02 on Video 1, v03 on Video 2 and v04 on Video 2. Undo brings them "
            "back."},
        {"two long names: both, however long", {}, takes(2, QStringLiteral("Audio 1")),
            "It removed Interview take 01 (sound) on Audio 1 and Interview take 02 (sound) on Audio 1. Undo "
            "brings them back."},
        {"three long names that do not fit: the first and the number of the other two", {},
            takes(3, QStringLiteral("Audio 1")),
            "It removed Interview take 01 (sound) on Audio 1 and 2 more. Undo brings them back."},
        {"twelve long names: as many as fit", takes(12, QStringLiteral("Audio 1")), {},
            "It cut back Interview take 01 (sound) on Audio 1, Interview take 02 (sound) on Audio 1 and 10 "
            "more. Undo brings them back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditLosses losses;
        losses.cut = c.cut;
        losses.removed = c.removed;
        const QString sentence = lossSentence(losses);
        EXPECT_EQ(sentence.toStdString(), c.sentence);
        // The blank after the 1 keeps this from matching "and 10 more", which the last case
        // rightly contains.
        EXPECT_FALSE(sentence.contains(QStringLiteral(" and 1 more")));
    }
}

} // namespace
} // namespace tx::test
