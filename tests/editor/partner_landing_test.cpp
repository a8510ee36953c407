// A move, a duplicate and a trim carry a linked partner along by one rule and land it in one place:
// a sound that follows goes where no other sound lies (its own track when free, else the next free
// audio track, else a new one), a picture makes room where it lands, a partner on a locked track
// stays. The same cases (support/partner_landings.h) hold the drag's preview to it in the timeline's
// tests.
#include "support/partner_landings.h"

#include "editor/linked_clips.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <string>

namespace tx::test {
namespace {

class PartnerLanding : public UnsnappedEditOps { };

// Where each clip of `p` lies, by id: its track's name, start and end.
struct Spot {
    QString track;
    double start = 0;
    double end = 0;
};
QHash<QUuid, Spot> spotsOf(const Project& p)
{
    QHash<QUuid, Spot> out;
    for (const Track& t : p.tracks)
        for (const Clip& c : t.clips)
            out.insert(c.id, {t.name, c.start, c.end()});
    return out;
}

TEST_F(PartnerLanding, MoveDuplicateAndTrimLandAPartnerAlike)
{
    enum class Gesture { move, duplicate, trim };
    const std::pair<Gesture, const char*> gestures[]
        = {{Gesture::move, "move"}, {Gesture::duplicate, "duplicate"}, {Gesture::trim, "trim"}};
    for (const PartnerLandings::Case& row : PartnerLandings::cases()) {
        SCOPED_TRACE(row.what);
        std::map<std::string, QString> landed; // gesture -> the track its partner ended on
        for (const auto& [gesture, name] : gestures) {
            SCOPED_TRACE(name);
            Project p = PartnerLandings::pairA();
            row.more(p);
            load(p);
            model->setStatus(QString());
            const Project before = project();
            const QHash<QUuid, Spot> was = spotsOf(before);
            const QUuid clip = idOf(row.clip);
            const QUuid partner = idOf(row.partner);

            switch (gesture) {
            case Gesture::move:
                (void)model->move(clip, 5, std::nullopt, EditorModel::EditSource::dragged);
                break;
            case Gesture::duplicate:
                model->setSelection(Selection::clip(clip));
                (void)model->duplicateSelected();
                break;
            case Gesture::trim:
                (void)model->trim(clip, std::nullopt, 10, EditorModel::EditSource::dragged);
                break;
            }

            // The partner's landing: for a duplicate, where the copy of the partner went (none when
            // no copy was made); else where the partner went, none when it stayed as it was.
            const QHash<QUuid, Spot> now = spotsOf(project());
            QString on;
            if (gesture == Gesture::duplicate) {
                for (const Track& t : project().tracks)
                    for (const Clip& c : t.clips)
                        if (c.name == row.partner && !was.contains(c.id))
                            on = t.name;
            } else if (now.contains(partner)) {
                const Spot a = was.value(partner), b = now.value(partner);
                if (a.track != b.track || a.start != b.start || a.end != b.end)
                    on = b.track;
            }
            EXPECT_EQ(on, row.landsOn);
            landed[name] = on;

            if (!row.said.isEmpty()) {
                EXPECT_TRUE(model->status().contains(row.said)) << model->status().toStdString();
            }
            for (const QString& k : row.kept) {
                SCOPED_TRACE(k.toStdString());
                const QUuid id = findClipNamed(before, k)->id;
                ASSERT_TRUE(now.contains(id));
                EXPECT_EQ(now.value(id).track, was.value(id).track);
                EXPECT_EQ(now.value(id).start, was.value(id).start);
                EXPECT_EQ(now.value(id).end, was.value(id).end);
            }
            for (const QString& g : row.gone)
                EXPECT_FALSE(findClipNamed(project(), g)) << g.toStdString() << " is still there";

            EXPECT_EQ(steps(), 1u);
            model->undo();
            EXPECT_EQ(project().tracks.size(), before.tracks.size());
            for (qsizetype t = 0; t < before.tracks.size() && t < project().tracks.size(); ++t)
                EXPECT_EQ(project().tracks[t], before.tracks[t]);
        }
        // One landing for every gesture.
        EXPECT_EQ(landed["move"], landed["duplicate"]);
        EXPECT_EQ(landed["move"], landed["trim"]);
    }
}

// A sound in step with its picture to the same instant, not to the microsecond, loses what the
// picture loses and no sliver stays behind: the pair stays a pair.
TEST_F(PartnerLanding, ASoundInStepToTheSameInstantIsCutFlushWithItsPicture)
{
    struct Case {
        const char* what;
        double soundStart;
        double soundEnd;
        double dropAt; // where C, 4 s long, is dragged onto Video 1
        double left; // where the sound's piece starts after
        double right; // and ends
    };
    const Case cases[] = {
        {"half a millisecond early, its head cut", 4.9995, 10, 3, 7, 10},
        {"half a millisecond late, its tail cut", 5, 10.0005, 8, 5, 8},
        {"on the microsecond, its head cut", 5, 10, 3, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.settings.fps = 25;
        addLinkedPair(p, QStringLiteral("A"), 5, 5, 2, 3);
        p.tracks[3].clips[0].start = c.soundStart;
        p.tracks[3].clips[0].duration = c.soundEnd - c.soundStart;
        addLinkedPair(p, QStringLiteral("C"), 20, 4, 1, 4);
        load(p);

        (void)model->move(idOf("C"), c.dropAt, 2, EditorModel::EditSource::dragged);

        const Track& sound = project().tracks[3];
        ASSERT_EQ(sound.clips.size(), 1) << "a sliver stayed behind";
        EXPECT_NEAR(sound.clips[0].start, c.left, 1e-9);
        EXPECT_NEAR(sound.clips[0].end(), c.right, 1e-9);
    }
}

// Which partners follow: at most one a track, none on a locked track, and for a trim only one that
// lines up with its clip to the same instant.
TEST(PartnerFollowers, OnePerOpenTrackAndATrimOnlyThoseInStep)
{
    struct Case {
        const char* what;
        double soundStart;
        double soundLength;
        bool soundLocked;
        int moved; // how many follow a move (a duplicate copies the same)
        int trimmed; // how many follow a trim
    };
    const Case cases[] = {
        {"in step", 0, 5, false, 1, 1},
        {"off by half a millisecond: still in step", 0.0005, 5, false, 1, 1},
        {"longer by two milliseconds: out of step", 0, 5.002, false, 1, 0},
        {"later by two milliseconds: out of step", 0.002, 5, false, 1, 0},
        {"on a locked track", 0, 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p = PartnerLandings::pairA();
        p.tracks[3].clips[0].start = c.soundStart;
        p.tracks[3].clips[0].duration = c.soundLength;
        p.tracks[3].locked = c.soundLocked;
        // A second clip of the link on the same track never follows too.
        Clip again = p.tracks[3].clips[0];
        again.id = QUuid::createUuid();
        again.start = 20;
        p.tracks[3].clips.append(again);
        const Clip& picture = p.tracks[2].clips[0];
        const auto count
            = [&](LinkedClips::Gesture g) { return int(LinkedClips::followers(p, picture, g).size()); };
        EXPECT_EQ(count(LinkedClips::Gesture::move), c.moved);
        EXPECT_EQ(count(LinkedClips::Gesture::duplicate), c.moved);
        EXPECT_EQ(count(LinkedClips::Gesture::trim), c.trimmed);
    }
}

} // namespace
} // namespace tx::test
