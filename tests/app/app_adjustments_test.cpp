// The inspector in the composed program: a clip selected with a click on the timeline shows its
// adjustments in the compact layout's inspector, a drag of the opacity slider there darkens the
// viewer's picture as one undo step, and the Edit menu's Undo brings the picture back.
#include "app_driver.h"

#include "platform/media/player.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/transform_section.h"
#include "ui/kit/slider_track.h"

#include <QAbstractButton>
#include <cmath>

namespace tx::test {

namespace {

constexpr QRgb orange = qRgb(0xE0, 0x80, 0x20);

class AppInspector : public AppDriver { };

TEST_F(AppInspector, TheOpacityDraggedInTheInspectorDarkensThePictureAndOneUndoRestoresIt)
{
    Clip clip;
    ASSERT_NO_FATAL_FAILURE(startWithMovie(QStringLiteral("orange.mp4"),
        QStringLiteral("color=c=0xE08020:size=320x180:rate=30:duration=2"), clip));
    const int track = videoTrack();

    // Nothing selected: the inspector shows the project's place and no clip controls.
    model().setSelection(Selection::none());
    InspectorView* inspector = app->view().compact()->inspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->adjustments(), nullptr);
    EXPECT_FALSE(inspector->floatButton()->isVisible());

    click(lanes(), pointAt(track, clip.start + clip.duration / 2));
    ASSERT_EQ(model().selection().clipID(), clip.id) << "the click did not select the clip";
    ClipAdjustments* adjustments = inspector->adjustments();
    ASSERT_NE(adjustments, nullptr);
    EXPECT_EQ(adjustments->clip().id, clip.id);
    EXPECT_TRUE(inspector->floatButton()->isVisible());
    auto* transform
        = qobject_cast<TransformSection*>(adjustments->section(ClipAdjustments::Section::transform));
    ASSERT_NE(transform, nullptr);
    KeyedSlider* opacity = transform->slider(QStringLiteral("Opacity"));
    ASSERT_NE(opacity, nullptr);
    SliderTrack* bar = opacity->slider();
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->width() > 3 * SliderTrack::knobSize; }, 5000))
        << "the opacity slider was never laid out";

    const std::shared_ptr<Player>& player = app->player();
    ASSERT_TRUE(waitUntil([&] { return near(meanOfShown(*player), orange, 1.0, 24); }, 20000))
        << "the viewer never showed the orange picture";

    const std::size_t stepsBefore = model().undoStack().size();
    const double y = bar->height() / 2.0;
    drag(bar, QPointF(bar->xFor(1.0), y), QPointF(bar->xFor(0.2), y));
    EXPECT_NEAR(model().clip(clip.id)->transform.opacity.value, 0.2, 1e-6);
    EXPECT_TRUE(model().clip(clip.id)->transform.opacity.keys.isEmpty());
    EXPECT_EQ(model().undoStack().size(), stepsBefore + 1) << "the drag is one undo step";
    EXPECT_EQ(model().undoLabel(), QStringLiteral("Adjust ") + clip.name);
    EXPECT_EQ(transform->slider(QStringLiteral("Opacity")), opacity) << "the slider lived through its drag";
    EXPECT_EQ(opacity->readoutText(), "0.20");
    // Over the project's black background a fifth of the picture is left.
    EXPECT_TRUE(waitUntil([&] { return near(meanOfShown(*player), orange, 0.2, 12); }, 20000))
        << "the viewer's picture did not darken";

    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    EXPECT_EQ(model().clip(clip.id)->transform.opacity, Keyframed(1.0));
    EXPECT_EQ(model().undoStack().size(), stepsBefore);
    EXPECT_DOUBLE_EQ(bar->value(), 1.0);
    EXPECT_EQ(opacity->readoutText(), "1.00");
    EXPECT_TRUE(waitUntil([&] { return near(meanOfShown(*player), orange, 1.0, 24); }, 20000))
        << "the undo did not bring the picture back";
}

} // namespace

} // namespace tx::test
