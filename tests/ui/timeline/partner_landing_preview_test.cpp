// The drag's preview of a move lands a following partner where the move does: for each case the
// editor's tests hold the move, the duplicate and the trim to (support/partner_landings.h), the
// clips the preview shows cut are the clips the move then cuts back or removes, and a sound the
// partner would have covered is shown whole.
#include "support/partner_landings.h"

#include "editor/edit_losses.h"
#include "editor/viewport.h"
#include "ui/timeline/clip_gestures.h"
#include "ui/timeline/drop_cuts.h"

#include <QSet>
#include <QStringList>

namespace tx::test {
namespace {

class PartnerLandingPreview : public UnsnappedEditOps { };

TEST_F(PartnerLandingPreview, ThePreviewCutsWhatTheMoveCutsWhereverThePartnerLands)
{
    for (const PartnerLandings::Case& row : PartnerLandings::cases()) {
        SCOPED_TRACE(row.what);
        Project p = PartnerLandings::pairA();
        row.more(p);
        load(p);
        const Project before = project();
        const QUuid id = idOf(row.clip);
        int own = -1;
        findClipNamed(before, row.clip, &own);

        const QList<DropCuts::Stretch> preview = DropCuts::ofMove(*model, id, 5, own);
        (void)model->move(id, 5, own, EditorModel::EditSource::dragged);

        QSet<QUuid> moved {id, findClipNamed(before, row.partner)->id};
        const EditLosses losses = EditLosses::between(before, project(), moved);
        QStringList cut, removed, shownCut, shownRemoved;
        for (const EditLosses::Loss& l : losses.cut)
            cut << l.clip;
        for (const EditLosses::Loss& l : losses.removed)
            removed << l.clip;
        for (const DropCuts::Stretch& s : preview)
            (s.removed ? shownRemoved : shownCut) << s.name;
        for (QStringList* list : {&cut, &removed, &shownCut, &shownRemoved}) {
            list->removeDuplicates();
            list->sort();
        }
        EXPECT_EQ(shownCut, cut);
        EXPECT_EQ(shownRemoved, removed);
        QStringList gone = row.gone;
        gone.sort();
        EXPECT_EQ(shownRemoved, gone);
        for (const QString& k : row.kept)
            EXPECT_FALSE(shownCut.contains(k) || shownRemoved.contains(k)) << k.toStdString();
    }
}

// Onto the new-track row the clip itself cuts nothing, but its partners still follow: the preview
// shows what they cut, as the move then does.
TEST_F(PartnerLandingPreview, OntoANewTrackThePreviewStillShowsWhatThePartnersCut)
{
    Project p = PartnerLandings::pairA();
    p.tracks[2].clips.append(makeClip("C", 6, 2));
    p.tracks[3].clips.append(makeClip("music", 20, 2));
    load(p);
    const Project before = project();
    int own = -1;
    const Clip sound = *findClipNamed(before, QStringLiteral("A (sound)"), &own);

    const QList<DropCuts::Stretch> preview = DropCuts::ofMove(*model, sound.id, 5, std::nullopt);
    ASSERT_EQ(preview.size(), 1);
    EXPECT_EQ(preview[0].name, QStringLiteral("C"));
    EXPECT_TRUE(preview[0].removed);

    TimelineRow newRow;
    newRow.kind = TimelineRow::Kind::newTrack;
    const ClipGestures::Target target {sound, before.tracks[own], own, 50};
    ClipGestures::moveEndedOver(*model, target, (5 - sound.start) * model->viewport().pps(), 0, &newRow);
    EXPECT_EQ(project().tracks.size(), before.tracks.size() + 1);
    EXPECT_FALSE(findClipNamed(project(), QStringLiteral("C")));
    EXPECT_TRUE(model->status().contains(QStringLiteral("removed C on Video 1")))
        << model->status().toStdString();
}

} // namespace
} // namespace tx::test
