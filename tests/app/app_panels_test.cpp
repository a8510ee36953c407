// The second part of the inspector and the floating panels in the composed program: a title added
// from the Timeline menu is retyped and resized in the inspector and the viewer draws the new
// text; an effect dropped on a clip opens its panel on a double click of its block in the effect
// lane, and the panel's slider changes the picture.
#include "app_driver.h"

#include "platform/sys/defaults.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/effect_panel_body.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/title_section.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/panels/floating_panel_view.h"
#include "ui/panels/panel_manager.h"
#include "ui/timeline/fx_lane.h"

#include <QPlainTextEdit>

namespace tx::test {

namespace {

// The bounds of the picture's bright pixels (the white letters of a title over black).
QRect brightBounds(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 160)
                r |= QRect(x, y, 1, 1);
    return r;
}

class AppPanels : public AppDriver {
protected:
    void TearDown() override
    {
        Defaults::standard().remove(PanelManager::autoPanelsKey);
        AppDriver::TearDown();
    }

    // Drags a text payload ("fx:exposure") from the browser over the lanes and drops it at `at`.
    void dropText(QPointF at, const QString& text)
    {
        QMimeData mime;
        mime.setText(text);
        dropOnLanes(at, mime, false);
    }

    // The effect lane's row of a track.
    TimelineRow fxRow(int trackIndex) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model().project(), model().viewport()))
            if (r.kind == TimelineRow::Kind::fx && r.trackIndex == trackIndex)
                return r;
        ADD_FAILURE() << "no effect lane for track " << trackIndex;
        return {};
    }
};

TEST_F(AppPanels, ATitleRetypedAndResizedInTheInspectorIsWhatTheViewerDraws)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Big Title")});
    const std::optional<Clip> title = model().selectedClip();
    ASSERT_TRUE(title && title->kind == Clip::ClipKind::title) << "the menu added no title";

    InspectorView* inspector = app->view().compact()->inspector();
    ASSERT_NE(inspector->adjustments(), nullptr);
    auto* section
        = qobject_cast<TitleSection*>(inspector->adjustments()->section(ClipAdjustments::Section::title));
    ASSERT_NE(section, nullptr);

    const std::shared_ptr<Player>& player = app->player();
    ASSERT_TRUE(waitUntil([&] { return brightBounds(shownImage(*player)).width() > 0; }, 20000))
        << "the viewer never showed the title";
    const QRect wide = brightBounds(shownImage(*player));
    EXPECT_GT(wide.width(), 3 * wide.height()) << "\"BIG TITLE\" is a wide line";

    // One tall letter instead, typed as the user does.
    QPlainTextEdit* text = section->textEdit();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("I"));
    EXPECT_EQ(model().clip(title->id)->title->text, "I");
    ASSERT_TRUE(waitUntil(
        [&] {
            const QRect r = brightBounds(shownImage(*player));
            return r.isValid() && r.width() < r.height();
        },
        20000))
        << "the viewer did not draw the new text";
    const QRect letter = brightBounds(shownImage(*player));

    // Twice the size: a letter about twice as tall.
    ValueRow* size = section->slider(QStringLiteral("Size"));
    ASSERT_TRUE(waitUntil([&] { return size->slider()->width() > 3 * SliderTrack::knobSize; }, 5000));
    const QPointF at(size->slider()->xFor(300), size->slider()->height() / 2.0);
    click(size->slider(), at);
    const double chosen = model().clip(title->id)->title->size;
    EXPECT_NEAR(chosen, 300, 4);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QRect r = brightBounds(shownImage(*player));
            return r.height() > letter.height() * chosen / 150 * 0.9;
        },
        20000))
        << "the viewer did not draw the larger letter";
    const QRect bigger = brightBounds(shownImage(*player));
    EXPECT_NEAR(double(bigger.height()) / letter.height(), chosen / 150, 0.1);
}

TEST_F(AppPanels, AnEffectPanelOpenedByDoubleClickChangesThePictureWithItsSlider)
{
    // Effects applied open no panel by themselves: the double click opens it.
    Defaults::standard().setBool(PanelManager::autoPanelsKey, false);
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    const std::optional<Clip> solid = model().selectedClip();
    ASSERT_TRUE(solid && solid->kind == Clip::ClipKind::color) << "the menu added no solid";
    constexpr QRgb grey = qRgb(0x80, 0x80, 0x80);
    (void)model().update(solid->id, [](Clip& c) {
        c.solid = RGBA {0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0, 1};
    });
    const int track = model().locate(solid->id)->track;

    ASSERT_NO_FATAL_FAILURE(dropText(pointAt(track, solid->start + 1), QStringLiteral("fx:exposure")));
    ASSERT_TRUE(waitUntil([&] { return model().clip(solid->id)->effects.size() == 1; }, 5000))
        << "the dropped effect never reached the clip";
    const QUuid fx = model().clip(solid->id)->effects[0].id;
    EXPECT_EQ(app->panels().openCount(), 0) << "the setting is off";

    const std::shared_ptr<Player>& player = app->player();
    ASSERT_TRUE(waitUntil([&] { return near(meanOfShown(*player), grey, 1.0, 12); }, 20000))
        << "the viewer never showed the grey solid";

    // A double click on the effect's block in the effect lane.
    const TimelineRow lane = fxRow(track);
    const QPointF block(xAt(solid->start + 1), lane.y + 3 + (FxLane::row - 2) / 2);
    mouse(lanes(), QEvent::MouseButtonPress, block);
    mouse(lanes(), QEvent::MouseButtonRelease, block);
    mouse(lanes(), QEvent::MouseButtonPress, block, true);
    mouse(lanes(), QEvent::MouseButtonRelease, block);
    const PanelKind kind = PanelKind::effect(solid->id, fx);
    QWidget* panel = app->panels().panel(kind);
    ASSERT_NE(panel, nullptr) << "the double click opened no panel";
    EXPECT_EQ(panel->windowTitle(), "Effect · Exposure");
    auto* body = panel->findChild<EffectPanelBody*>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->params().size(), 1);
    KeyedSlider* exposure = body->params()[0];
    EXPECT_EQ(exposure->label(), "Exposure");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    SliderTrack* bar = exposure->slider();
    ASSERT_TRUE(waitUntil([&] { return bar->width() > 3 * SliderTrack::knobSize; }, 5000));

    const std::size_t steps = model().undoStack().size();
    const double y = bar->height() / 2.0;
    drag(bar, QPointF(bar->xFor(0), y), QPointF(bar->xFor(-2), y));
    EXPECT_NEAR(model().clip(solid->id)->effects[0].params.value(QStringLiteral("ev")).value, -2, 0.05);
    EXPECT_EQ(model().undoStack().size(), steps + 1) << "the drag is one undo step";
    // Two stops down leave about a quarter of the light.
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<std::array<double, 3>> mean = meanOfShown(*player);
            return mean && (*mean)[0] < 0x80 * 0.6;
        },
        20000))
        << "the viewer's picture did not darken";
}

} // namespace

} // namespace tx::test
