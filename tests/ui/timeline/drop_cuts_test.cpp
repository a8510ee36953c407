// The drag's preview of what a drop cuts says what the drop then does: for a picture dragged over a
// linked pair it names the pair's sound beside its picture, with the same stretch; a sound dragged
// over other sound takes its picture along and cuts what that picture lands on; nothing is cut on
// a locked track or where the move is refused. Each preview is checked against the clips the model's
// own move or drop then reports cut back or removed.
#include "support/editor_fixture.h"

#include "editor/edit_losses.h"
#include "ui/timeline/drop_cuts.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>

namespace tx::test {

namespace {

// Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2". A (0–5 s) and
// B (5–10 s) on Video 1 with their sounds on Audio 1, at 25 frames a second, snapping off.
class DropCutsTest : public UnsnappedEditOps { };

// "B on Video 1 5–6", sorted and joined, for messages and comparisons.
std::string stretchNames(const QList<DropCuts::Stretch>& stretches, const Project& p)
{
    QStringList out;
    for (const DropCuts::Stretch& s : stretches)
        out << QStringLiteral("%1 on %2 %3–%4%5")
                   .arg(s.name, p.tracks[s.trackIndex].name)
                   .arg(s.from)
                   .arg(s.to)
                   .arg(s.removed ? QStringLiteral(" (removed)") : QString());
    out.sort();
    return out.join(QStringLiteral("; ")).toStdString();
}

std::string lossNames(const QList<EditLosses::Loss>& losses)
{
    QStringList out;
    for (const EditLosses::Loss& l : losses)
        out << l.clip + QStringLiteral(" on ") + l.track;
    out.sort();
    return out.join(QStringLiteral("; ")).toStdString();
}

TEST_F(DropCutsTest, ThePreviewCutsWhatTheDropCutsPartnerSoundIncluded)
{
    // Shows the preview of a drop, then drops; the id of the clip dragged (none for media).
    using Drop = std::function<QUuid(EditorModel&, const DropCutsTest&, QList<DropCuts::Stretch>&)>;
    const auto move = [](const char* name, double to, int track) {
        return Drop([=](EditorModel& m, const DropCutsTest& f, QList<DropCuts::Stretch>& preview) {
            const QUuid id = f.idOf(QString::fromUtf8(name));
            preview = DropCuts::ofMove(m, id, to, track);
            (void)m.move(id, to, track, EditorModel::EditSource::dragged);
            return id;
        });
    };
    // A movie with picture and sound from the browser, its ghost on a lane.
    const auto ghost = [](int track, double at, double length) {
        return Drop([=](EditorModel& m, const DropCutsTest&, QList<DropCuts::Stretch>& preview) {
            MediaItem item = media(length);
            item.name = QStringLiteral("C");
            (void)m.edit(QString(), noTracks(), [&](Project& p) { p.media.append(item); });
            m.clearHistory();
            preview = DropCuts::ofGhost(m.project(), Ghost {track, at, length}, item);
            (void)m.place(item, track, at);
            return QUuid();
        });
    };
    const auto none = [](Project&) {};
    const struct {
        const char* what;
        std::function<void(Project&)> more;
        Drop drop;
        QStringList expected;
    } rows[] = {
        {"A dragged a second right cuts B and B's sound to 6 s", none, move("A", 1, 2),
            {"B (sound) on Audio 1 5–6", "B on Video 1 5–6"}},
        {"A dragged over the whole of B removes B and its sound", none, move("A", 5, 2),
            {"B (sound) on Audio 1 5–10 (removed)", "B on Video 1 5–10 (removed)"}},
        {"C dragged down from Video 2 into the middle of B cuts B and its sound in two",
            [](Project& p) { addLinkedPair(p, QStringLiteral("C"), 20, 2, 1, 4); }, move("C", 6, 2),
            {"B (sound) on Audio 1 6–8", "B on Video 1 6–8"}},
        {"A's sound dragged over B's takes A's picture along, which cuts B's picture too", none,
            move("A (sound)", 3, 3), {"B (sound) on Audio 1 5–8", "B on Video 1 5–8"}},
        {"a sound of no picture dragged over B's sound cuts that sound only",
            [](Project& p) { p.tracks[4].clips = {makeClip("music", 20, 3)}; }, move("music", 6, 3),
            {"B (sound) on Audio 1 6–9"}},
        {"B's sound on a locked track is left whole, as the drop leaves it",
            [](Project& p) { p.tracks[3].locked = true; }, move("A", 1, 2), {"B on Video 1 5–6"}},
        {"onto a locked track: refused, nothing cut", [](Project& p) { p.tracks[1].locked = true; },
            move("A", 1, 1), {}},
        {"onto a free stretch: nothing cut", none, move("A", 12, 2), {}},
        {"a movie's ghost over the cut between A and B cuts both and both sounds", none, ghost(2, 3.6, 3),
            {"A (sound) on Audio 1 3.6–5", "A on Video 1 3.6–5", "B (sound) on Audio 1 5–6.6",
                "B on Video 1 5–6.6"}},
        {"a movie's ghost on an audio lane: it goes to a free video track, nothing cut", none,
            ghost(3, 3.6, 3), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Project p = twoLinkedPairs();
        row.more(p);
        load(p);
        const Project before = project();

        QList<DropCuts::Stretch> preview;
        const QUuid dragged = row.drop(*model, *this, preview);

        EXPECT_EQ(stretchNames(preview, before), row.expected.join(QStringLiteral("; ")).toStdString());
        // The drop cut back or removed the very clips the preview named, and no other: every clip
        // but the one dragged and the linked clips that follow it.
        std::optional<QUuid> link;
        for (const Track& t : before.tracks)
            for (const Clip& c : t.clips)
                if (c.id == dragged)
                    link = c.linkID;
        QSet<QUuid> moved {dragged};
        for (const Track& t : before.tracks)
            for (const Clip& c : t.clips)
                if (link && c.linkID == link)
                    moved.insert(c.id);
        const EditLosses losses = EditLosses::between(before, project(), moved);
        QStringList cut, removed;
        for (const DropCuts::Stretch& s : std::as_const(preview))
            (s.removed ? removed : cut) << s.name + QStringLiteral(" on ") + before.tracks[s.trackIndex].name;
        cut.removeDuplicates();
        cut.sort();
        removed.sort();
        EXPECT_EQ(lossNames(losses.cut), cut.join(QStringLiteral("; ")).toStdString());
        EXPECT_EQ(lossNames(losses.removed), removed.join(QStringLiteral("; ")).toStdString());
    }
}

} // namespace

} // namespace tx::test
