/*
 * Checks floating panels in two layers. The geometry tests work on plain rectangles, stored with y
 * pointing up and flipped to Qt's y-down coordinates for the screen. The manager tests open real
 * windows through PanelManager with a fixed pointer, fixed screens and their own defaults, so that
 * positions come out as exact numbers. They then change the project through the model and expect
 * an open panel to update its heading, body and notice in place.
 */
#include "ui/panels/floating_panel_view.h"
#include "ui/panels/panel_geometry.h"
#include "ui/panels/panel_manager.h"

#include "audio/audio_fx_operations.h"
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/effect_panel_body.h"
#include "ui/inspector/transition_panel_body.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

namespace G = PanelGeometry;

TEST(PanelGeometry, RectangleTextRoundTripsAndReadsLeniently)
{
    EXPECT_EQ(G::rectText(QRectF(100, 200.5, 380, 460)), "{{100, 200.5}, {380, 460}}");
    EXPECT_EQ(G::rectFromText("{{100, 200.5}, {380, 460}}"), QRectF(100, 200.5, 380, 460));
    // Numbers may be negative or in exponent form, and a missing one reads as 0: here the height
    // is absent, so the size becomes 10 × 0.
    EXPECT_EQ(G::rectFromText("{{-12, 3e2}, {10}}"), QRectF(-12, 300, 10, 0));
    EXPECT_EQ(G::rectFromText("nonsense"), QRectF());
}

TEST(PanelGeometry, TheCascadeRunsRightAndDownInYUpSpace)
{
    const QRectF remembered(100, 500, 380, 460);
    // Each step is 28 right and 28 down. With y up, down means smaller: two steps take 100 to 156
    // and 500 to 444.
    EXPECT_EQ(G::cascaded(remembered, 2), QRectF(156, 444, 380, 460));
    // Beside the pointer: the top edge 40 above it, 20 to its right.
    const QRectF first = G::besidePointer(QPointF(300, 400), QSizeF(380, 460), 0);
    // In y-up space the top edge is y plus height, which QRectF calls bottom. With the pointer at
    // 400 the top is 440, so a 460-tall panel starts at y −20.
    EXPECT_EQ(first.left(), 320);
    EXPECT_EQ(first.bottom() /* the top edge, y up */, 440);
    EXPECT_EQ(G::besidePointer(QPointF(300, 400), QSizeF(380, 460), 1), first.translated(28, -28));
    // Flipped to the screen, further down means a larger y.
    EXPECT_EQ(G::flipped(QRectF(100, 500, 380, 100), 900), QRectF(100, 300, 380, 100));
    // Flipping gives height − y − the rectangle's own height, so a second flip undoes the first: y
    // 2 becomes 900 − 2 − 4 = 894, and 900 − 894 − 4 is 2 again.
    EXPECT_EQ(G::flipped(G::flipped(QRectF(1, 2, 3, 4), 900), 900), QRectF(1, 2, 3, 4));
}

TEST(PanelGeometry, AFrameIsKeptWithinTheScreenArea)
{
    const QRectF area(0, 25, 1440, 875); // y down, a menu bar across the top
    // A frame is moved before it is shrunk. The area ends at y 900, so a 640-tall frame moves up
    // to 260; a 1000-tall one starts at 25 and is cut to 875, its x untouched.
    const struct {
        const char* label;
        QRectF frame;
        QRectF kept;
    } cases[] = {
        {"inside", QRectF(100, 100, 400, 640), QRectF(100, 100, 400, 640)},
        {"below the bottom", QRectF(320, 840, 400, 640), QRectF(320, 260, 400, 640)},
        {"past the right", QRectF(1300, 100, 380, 460), QRectF(1060, 100, 380, 460)},
        {"above and left", QRectF(-50, -10, 360, 300), QRectF(0, 25, 360, 300)},
        {"taller than the area", QRectF(10, 300, 400, 1000), QRectF(10, 25, 400, 875)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G::keptWithin(c.frame, area), c.kept) << c.label;
    EXPECT_EQ(G::keptWithin(QRectF(5, 5, 10, 10), QRectF()), QRectF(5, 5, 10, 10)) << "no area: as it was";
}

// Two clips side by side cover the good and the bad case: the first has a known effect and a
// transition, the second an effect whose engine is unknown and no transition.
class PanelsTest : public EditOps {
protected:
    void SetUp() override
    {
        hooks.transitionPresets = [] {
            return QList<TransitionPresetRef> {
                {QStringLiteral("t.cross-dissolve"), QStringLiteral("Cross Dissolve"),
                    QStringLiteral("Dissolve"), QStringLiteral("dissolve"), {}}};
        };
        EditOps::SetUp();
        Clip a = makeClip(QStringLiteral("Beach.mov"), 0, 4);
        EffectInstance gauss;
        gauss.engine = QStringLiteral("gauss");
        // This preset is not in any list the fixture supplies, yet the title must still say
        // Gaussian Blur, which leaves the engine as the source of the name.
        gauss.presetID = QStringLiteral("user.1234");
        a.effects = {gauss};
        a.transitionIn
            = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
        Clip b = makeClip(QStringLiteral("Hill.mov"), 4, 4);
        EffectInstance lost;
        lost.engine = QStringLiteral("lost.engine");
        lost.presetID = QStringLiteral("nowhere");
        b.effects = {lost};
        Project p;
        p.tracks[2].clips = {a, b};
        load(p);
        // The IDs are kept because tests go on naming clips and effects after removing them from
        // the project.
        clipA = a.id;
        clipB = b.id;
        fxA = gauss.id;
        fxB = lost.id;
        PanelManager::Setup setup;
        setup.defaults = &defaults;
        setup.pointer = [this] { return pointer; };
        // Each screen is given as its full frame and its free area. The first loses 25 points at
        // the top, and the second begins at x 1440, directly to its right.
        setup.screens = [] {
            return QList<PanelManager::Screen> {{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}};
        };
        manager = std::make_unique<PanelManager>(model.get(), setup);
    }
    // The manager holds a plain pointer to the model, so it is destroyed while the model still
    // exists.
    void TearDown() override { manager.reset(); }

    // Gives the view inside an open panel, or null when that kind has no panel.
    FloatingPanelView* view(const PanelKind& kind) const
    {
        QWidget* panel = manager->panel(kind);
        return panel ? panel->findChild<FloatingPanelView*>() : nullptr;
    }

    Defaults defaults;
    // Read anew each time the manager asks, so assigning to it moves the pointer for the next
    // panel opened.
    QPointF pointer {300, 400}; // Qt's global coordinates
    QUuid clipA, clipB, fxA, fxB;
    std::unique_ptr<PanelManager> manager;
};

TEST_F(PanelsTest, SizesTitlesAndOnePanelPerKind)
{
    const struct {
        PanelKind kind;
        QSizeF size;
        const char* title;
    } cases[] = {
        {PanelKind::clip(clipA), {400, 640}, "Adjust · Beach.mov"},
        {PanelKind::effect(clipA, fxA), {380, 460}, "Effect · Gaussian Blur"},
        {PanelKind::effect(clipB, fxB), {380, 460}, "Effect · Effect"},
        {PanelKind::transition(clipA), {360, 300}, "Transition · Cross Dissolve"},
        {PanelKind::transition(clipB), {360, 300}, "Transition · "},
        {PanelKind::clip(QUuid::createUuid()), {400, 640}, "Adjust · Clip"},
        {PanelKind::audioFX(QUuid::createUuid(), QUuid::createUuid()), {460, 420}, "Audio · Effect · "},
    };
    // Sizes and titles are available before any panel is open, and for targets that don't exist: a
    // random clip ID falls back to the plain word Clip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(manager->contentSize(c.kind), c.size);
        EXPECT_EQ(manager->title(c.kind), QString::fromUtf8(c.title));
    }
    manager->open(PanelKind::clip(clipA));
    QWidget* panel = manager->panel(PanelKind::clip(clipA));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(400, 640));
    EXPECT_EQ(panel->windowTitle(), "Adjust · Beach.mov");
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(manager->isPinned(PanelKind::clip(clipA)));
    const QRect where = panel->geometry();
    // The pointer moves away first, so a second open that placed the panel afresh would give a
    // different geometry.
    pointer = QPointF(900, 100);
    manager->open(PanelKind::clip(clipA));
    EXPECT_EQ(manager->openCount(), 1);
    EXPECT_EQ(manager->panel(PanelKind::clip(clipA)), panel);
    EXPECT_EQ(panel->geometry(), where) << "brought forward, not moved";
}

TEST_F(PanelsTest, PanelsOpenBesideThePointerAndCascade)
{
    manager->open(PanelKind::effect(clipA, fxA));
    const QRect first = manager->panel(PanelKind::effect(clipA, fxA))->geometry();
    // In y-down coordinates 40 above the pointer is 400 − 40 = 360, and 20 to the right is 320.
    EXPECT_EQ(first.topLeft(), QPoint(320, 360)) << "40 above and 20 right of the pointer";
    manager->open(PanelKind::effect(clipB, fxB));
    EXPECT_EQ(manager->panel(PanelKind::effect(clipB, fxB))->geometry().topLeft(),
        first.topLeft() + QPoint(28, 28));
    // Another group starts its own cascade.
    manager->open(PanelKind::transition(clipA));
    EXPECT_EQ(manager->panel(PanelKind::transition(clipA))->geometry().topLeft(), QPoint(320, 360));
    // The manager's own placing must not be stored, or the next panel would cascade from a spot
    // the user never chose.
    EXPECT_FALSE(defaults.contains("tx.panelFrame.effect")) << "placing remembers nothing";
}

// A double-click on a clip low in the timeline: beside the pointer the panel would hang below the
// screen; it opens whole on the screen the pointer is on.
TEST_F(PanelsTest, APanelOpenedNearAScreenEdgeOpensWhollyOnThatScreen)
{
    // The window's frame (its border included) lies inside the screen's free area, against the
    // edge the pointer was near.
    const struct {
        const char* label;
        QPointF pointer;
        PanelKind kind;
        QRect area;
        // The edge the frame must touch. In the corner case the panel would run from x 3320 to
        // 3700, past the second screen's right edge at 3360, and below its bottom as well; the
        // bottom is the one compared.
        Qt::Edge edge;
    } cases[] = {
        {"near the bottom", {300, 880}, PanelKind::clip(clipA), QRect(0, 25, 1440, 875), Qt::BottomEdge},
        {"near the right", {1400, 300}, PanelKind::transition(clipA), QRect(0, 25, 1440, 875), Qt::RightEdge},
        {"on the second screen's corner", {3300, 1070}, PanelKind::effect(clipA, fxA),
            QRect(1440, 0, 1920, 1080), Qt::BottomEdge},
    };
    for (const auto& c : cases) {
        pointer = c.pointer;
        manager->open(c.kind);
        QWidget* panel = manager->panel(c.kind);
        ASSERT_NE(panel, nullptr) << c.label;
        // Measured with the window border, since a content area that just fits could still leave
        // the border off screen.
        const QRect frame = panel->frameGeometry();
        EXPECT_TRUE(c.area.contains(frame)) << c.label;
        EXPECT_EQ(c.edge == Qt::BottomEdge ? frame.bottom() : frame.right(),
            c.edge == Qt::BottomEdge ? c.area.bottom() : c.area.right())
            << c.label;
        // The kind's size, widened to what the body asks for.
        EXPECT_EQ(
            panel->size(), manager->contentSize(c.kind).toSize().expandedTo({panel->sizeHint().width(), 0}))
            << c.label;
        manager->close(c.kind);
    }
}

TEST_F(PanelsTest, ARememberedFrameCascadesThirdPanelFiftySixRightAndBelow)
{
    manager->open(PanelKind::effect(clipA, fxA));
    QWidget* first = manager->panel(PanelKind::effect(clipA, fxA));
    // Unlike the manager's own placing, this move is recorded. The stored y is measured upward
    // from the first screen's bottom: 900 − 200 − 460 = 240.
    first->setGeometry(500, 200, 380, 460); // the window as the user left it
    ASSERT_TRUE(defaults.string("tx.panelFrame.effect").has_value());
    EXPECT_EQ(
        G::rectFromText(*defaults.string("tx.panelFrame.effect")), QRectF(500, 900 - 200 - 460, 380, 460));
    manager->open(PanelKind::effect(clipB, fxB));
    // The effect ID is random, which makes it a separate kind in the same group. With two panels
    // already open it takes step two, 2 × 28 = 56, counted from the remembered frame.
    const PanelKind third = PanelKind::effect(clipA, QUuid::createUuid());
    manager->open(third);
    EXPECT_EQ(manager->panel(third)->geometry().topLeft(), first->geometry().topLeft() + QPoint(56, 56));

    // Closing keeps the remembered frame; a resize changes it.
    const QString kept = *defaults.string("tx.panelFrame.effect");
    manager->close(third);
    EXPECT_EQ(*defaults.string("tx.panelFrame.effect"), kept);
    EXPECT_EQ(manager->openCount(), 2);
    // Size is part of the remembered frame, so resizing alone rewrites the stored text.
    first->resize(420, 500);
    EXPECT_NE(*defaults.string("tx.panelFrame.effect"), kept);
}

TEST_F(PanelsTest, AFrameOffEveryScreenIsCentredAndResetForgetsTheFrames)
{
    defaults.setString("tx.panelFrame.clip", "{{-5000, -5000}, {400, 640}}");
    manager->open(PanelKind::clip(clipA));
    // Centred on the full screen, not on the free area: (1440 − 400) / 2 = 520 and (900 − 640) / 2
    // = 130.
    EXPECT_EQ(manager->panel(PanelKind::clip(clipA))->geometry(), QRect(520, 130, 400, 640));
    for (const char* g : {"clip", "effect", "transition", "audio"})
        defaults.setString(QStringLiteral("tx.panelFrame.") + g, "{{0, 0}, {1, 1}}");
    manager->panel(PanelKind::clip(clipA))->setGeometry(10, 10, 400, 640);
    // Resetting removes the stored frame of all four groups and centres the open panel. That move
    // must not be recorded, or the clip key would be back when the loop below looks for it.
    manager->resetPositions();
    for (const char* g : {"clip", "effect", "transition", "audio"})
        EXPECT_FALSE(defaults.contains(QStringLiteral("tx.panelFrame.") + g)) << g;
    EXPECT_EQ(manager->panel(PanelKind::clip(clipA))->geometry(), QRect(520, 130, 400, 640));
    manager->open(PanelKind::transition(clipA));
    // With its stored frame forgotten, the transition panel is placed beside the pointer again.
    EXPECT_EQ(manager->panel(PanelKind::transition(clipA))->geometry().topLeft(), QPoint(320, 360));
}

TEST_F(PanelsTest, PinningAndTheAutoOpenSetting)
{
    const PanelKind kind = PanelKind::clip(clipA);
    EXPECT_FALSE(manager->isPinned(kind));
    manager->open(kind);
    FloatingPanelView* v = view(kind);
    ASSERT_NE(v, nullptr);
    // The accessible name carries the icon's name, which lets the test tell the pinned state from
    // the unpinned one.
    EXPECT_EQ(v->pinButton()->accessibleName(), "pin.fill");
    v->pinButton()->click();
    EXPECT_EQ(v->pinButton()->accessibleName(), "pin");
    EXPECT_EQ(v->pinButton()->toolTip(), "Pin: keep this panel on top");
    EXPECT_FALSE(manager->isPinned(kind));
    EXPECT_FALSE(manager->panel(kind)->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags are changed, so unpinning has to leave the panel shown
    // again.
    EXPECT_TRUE(manager->panel(kind)->isVisible());
    manager->setPinned(kind, true);
    EXPECT_TRUE(manager->isPinned(kind));

    // Automatic opening is on while nothing is stored, and only a stored Boolean false turns it
    // off.
    EXPECT_TRUE(manager->autoOpen());
    defaults.setString("tx.autoPanels", "no");
    EXPECT_TRUE(manager->autoOpen()) << "a value that is not a Boolean reads as on";
    defaults.setBool("tx.autoPanels", false);
    EXPECT_FALSE(manager->autoOpen());

    manager->open(PanelKind::transition(clipA));
    manager->closeAll();
    EXPECT_EQ(manager->openCount(), 0);
}

TEST_F(PanelsTest, AGoneClipShowsItsNoticeAndUndoBringsTheBodyBack)
{
    const PanelKind kind = PanelKind::clip(clipA);
    manager->open(kind);
    // The same view is kept through deletion and undo; the panel changes its contents and is not
    // replaced.
    FloatingPanelView* v = view(kind);
    EXPECT_EQ(v->heading()->text(), "Beach.mov");
    EXPECT_FALSE(v->undoButton()->isEnabled()) << "nothing to undo";
    ASSERT_NE(v->body(), nullptr);
    EXPECT_NE(v->body()->findChild<ClipAdjustments*>(), nullptr);

    // The deletion works on the selection, so the clip has to be selected first.
    model->setSelection(Selection::clip(clipA));
    (void)model->deleteSelected();
    EXPECT_EQ(v->heading()->text(), "Clip");
    ASSERT_NE(v->notice(), nullptr);
    // Visibility is asked relative to the view, which leaves the state of the window itself out of
    // the answer.
    EXPECT_TRUE(v->notice()->isVisibleTo(v));
    EXPECT_FALSE(v->body()->isVisibleTo(v));
    EXPECT_EQ(v->noticeMessage()->text(), "That clip is no longer on the timeline.");
    ASSERT_TRUE(v->undoButton()->isEnabled());
    v->undoButton()->click();
    EXPECT_EQ(v->heading()->text(), "Beach.mov");
    EXPECT_TRUE(v->body()->isVisibleTo(v));
    EXPECT_FALSE(v->notice()->isVisibleTo(v));

    // After the second deletion the panel stays open with its notice; closing it is left to the
    // user, and the close button must work without a target.
    model->setSelection(Selection::clip(clipA));
    (void)model->deleteSelected();
    v->closeButton()->click();
    EXPECT_EQ(manager->openCount(), 0);
}

TEST_F(PanelsTest, EffectAndTransitionPanelsFollowTheirTargets)
{
    const PanelKind effect = PanelKind::effect(clipA, fxA);
    manager->open(effect);
    FloatingPanelView* e = view(effect);
    EXPECT_EQ(e->heading()->text(), "Gaussian Blur on Beach.mov");
    EXPECT_NE(e->body()->findChild<EffectPanelBody*>(), nullptr);
    (void)model->setEffect(clipA, fxA, std::nullopt, true, 0);
    // Setting the effect to no value removed it from the clip, so the heading falls back to the
    // general word and the notice explains why.
    EXPECT_EQ(e->heading()->text(), "Effect");
    EXPECT_EQ(e->noticeMessage()->text(), "That effect has been removed.");

    const PanelKind unknown = PanelKind::effect(clipB, fxB);
    manager->open(unknown);
    // An unknown engine appears in the heading under its raw name, while the window title for the
    // same panel says just Effect.
    EXPECT_EQ(view(unknown)->heading()->text(), "lost.engine on Hill.mov");

    const PanelKind transition = PanelKind::transition(clipA);
    manager->open(transition);
    FloatingPanelView* t = view(transition);
    EXPECT_EQ(t->heading()->text(), "Cross Dissolve");
    EXPECT_NE(t->body()->findChild<TransitionPanelBody*>(), nullptr);
    (void)model->removeTransition(clipA);
    // Removing the transition leaves the clip in place, so this notice speaks of the transition
    // and not of a missing clip.
    EXPECT_EQ(t->heading()->text(), "Transition");
    EXPECT_EQ(t->noticeMessage()->text(), "That transition has been removed.");
}

TEST_F(PanelsTest, WithoutAModelNothingOpens)
{
    // With a null model, opening is a no-op: no window is made and the count stays at 0.
    PanelManager orphan(nullptr, {});
    orphan.open(PanelKind::clip(clipA));
    EXPECT_EQ(orphan.openCount(), 0);
}

} // namespace

} // namespace tx::test
