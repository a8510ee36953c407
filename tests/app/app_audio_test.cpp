// The clip's sound shaped in the composed program, offscreen: a tone clip selected on the
// timeline shows the inspector's audio section, whose gain and fade-in sliders dragged with the
// mouse store the clip's gain and fade, each drag one undo step; a fade handle dragged on the clip
// block stores the fade-out, and the exported sound fades with it.
#include "app_driver.h"

#include "ui/inspector/audio_section.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/group2.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/lane_hit.h"
#include "ui/timeline/track_lanes_view.h"

#include <QLabel>
#include <QPushButton>

namespace tx::test {

namespace {

class AppAudio : public AppDriver { };

TEST_F(AppAudio, GainAndFadeDraggedInTheAudioSectionAreStoredAsOneStepEach)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const Clip clip = clips(audio)[0];
    click(lanes(), pointAt(audio, clip.start + clip.duration / 2));
    ASSERT_EQ(model().selection().clipID(), clip.id) << "the click did not select the tone";

    InspectorView* inspector = app->view().compact()->inspector();
    ClipAdjustments* adjustments = inspector->adjustments();
    ASSERT_NE(adjustments, nullptr);
    auto* section = qobject_cast<AudioSection*>(adjustments->section(ClipAdjustments::Section::audio));
    ASSERT_NE(section, nullptr) << "no audio section for a clip with sound";
    ASSERT_TRUE(section->group()->isVisible());
    EXPECT_FALSE(section->hint()->isVisible());
    EXPECT_FALSE(section->separateButton()->isVisible()) << "the tone is on an audio track";

    SliderTrack* gain = section->gain()->slider();
    ASSERT_TRUE(
        waitUntil([&] { return gain->isVisible() && gain->width() > 3 * SliderTrack::knobSize; }, 5000))
        << "the gain slider was never laid out";
    const std::size_t steps = model().undoStack().size();
    const double y = gain->height() / 2.0;
    drag(gain, QPointF(gain->xFor(0), y), QPointF(gain->xFor(-6), y));
    ASSERT_TRUE(model().clip(clip.id)->gainDB.has_value());
    EXPECT_NEAR(*model().clip(clip.id)->gainDB, -6, 0.5);
    EXPECT_EQ(model().undoStack().size(), steps + 1) << "the drag is one undo step";
    EXPECT_EQ(section->gain()->readoutText(),
        QString::asprintf("%+.1f dB", *model().clip(clip.id)->gainDB)
            .replace(QLatin1Char(','), QLatin1Char('.')));

    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    EXPECT_FALSE(model().clip(clip.id)->gainDB.has_value());
    EXPECT_EQ(section->gain()->readoutText(), QStringLiteral("+0.0 dB"));
    EXPECT_EQ(model().undoStack().size(), steps);

    // The fade rows reach half the 4 s clip; dragged past their end the fade is 2 s.
    SliderTrack* fadeIn = section->fadeIn()->slider();
    EXPECT_DOUBLE_EQ(fadeIn->hi(), 2.0);
    drag(fadeIn, QPointF(fadeIn->xFor(0), y), QPointF(fadeIn->width() + 40, y));
    EXPECT_EQ(model().clip(clip.id)->fadeIn, std::optional<double>(2.0));
    EXPECT_EQ(model().undoStack().size(), steps + 1);
    EXPECT_EQ(section->fadeIn()->readoutText(), QStringLiteral("2.00 s"));
}

TEST_F(AppAudio, AFadeHandleDraggedOnTheClipBlockFadesTheExportedSound)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const Clip clip = clips(audio)[0];
    model().setPlayhead(0);
    // The block's top-right corner, where the fade-out handle sits.
    const TimelineRow r = row(audio);
    const LaneHit block = LaneHit::at(
        model().project(), model().viewport(), r, clip.start * model().viewport().pps() + 20, r.height / 2);
    ASSERT_TRUE(block.onClip());
    const QPointF origin(block.rect.left() - lanes()->scroll(), r.y + block.rect.top());
    const QPointF handle
        = origin + FadeHandles::centre(clip, FadeHandles::Side::out, model().viewport().pps());
    ASSERT_EQ(LaneHit::at(
                  model().project(), model().viewport(), r, handle.x() + lanes()->scroll(), handle.y() - r.y)
                  .kind,
        LaneHit::Kind::fadeOutHandle);

    const std::size_t steps = model().undoStack().size();
    drag(lanes(), handle, handle - QPointF(6, 0)); // under the threshold: nothing
    EXPECT_FALSE(model().clip(clip.id)->fadeOut.has_value());
    // Dragged past the middle it stops at half the clip.
    drag(lanes(), handle, handle - QPointF(clip.duration * model().viewport().pps(), 0));
    ASSERT_TRUE(model().clip(clip.id)->fadeOut.has_value());
    EXPECT_DOUBLE_EQ(*model().clip(clip.id)->fadeOut, clip.duration / 2);
    EXPECT_DOUBLE_EQ(model().clip(clip.id)->start, clip.start) << "the handle does not move the clip";
    EXPECT_EQ(model().undoStack().size(), steps + 1);

    // The export fades out over the clip's second half: its last half second is far quieter
    // than its first second.
    const QString movie = out(QStringLiteral("faded.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    const std::optional<double> early = rmsDB(movie, 0.2, 1.2), late = rmsDB(movie, 3.5, 3.95);
    ASSERT_TRUE(early && late) << "the export's sound cannot be read";
    EXPECT_GT(*early - *late, 12) << "early " << *early << " dB, late " << *late << " dB";
}

} // namespace

} // namespace tx::test
