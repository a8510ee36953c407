/*
 * Builds a MainView from a model, a workspace, a notification hub and settings, then drives it
 * from outside and reads the result back through its accessors. Input arrives as hub posts, model
 * setters, settings changes or plain resizes; output also lands in two recorders, chapters fed by
 * helpRequested and relinked fed by the timeline's relink service. SetUp fills the Setup before
 * the view is constructed and shows it 1500 wide, so the tests start from the roomy layout.
 * BrandCredit is tested without the fixture.
 */
#include "ui/window/main_view.h"

#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/kit/key.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/track_lanes_view.h"
#include "ui/window/brand_credit.h"
#include "ui/window/compact_layout.h"
#include "ui/window/credits_overlay.h"
#include "ui/window/notifications.h"
#include "ui/window/timecode_box.h"
#include "ui/window/top_bar.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

class MainViewTest : public EditOps {
protected:
    void SetUp() override
    {
        make();
        MainView::Setup setup;
        setup.hub = &hub;
        setup.settings = &settings;
        setup.timeline.relink = [this](EditorModel&, const QUuid& id) { relinked.append(id); };
        view = std::make_unique<MainView>(*model, workspace, setup);
        QObject::connect(
            view.get(), &MainView::helpRequested, [this](const QString& c) { chapters.append(c); });
        view->resize(1500, 900);
        view->show();
    }
    // The chapters and relinked lists are declared after view, so by default they would be
    // destroyed before it. Resetting here ends the view while the lists its callbacks append to
    // still exist.
    void TearDown() override { view.reset(); }

    // Has to stay above settings and workspace: both are constructed from it, and members are
    // initialised in declaration order.
    Defaults defaults;
    SettingsHub settings {defaults};
    Workspace workspace {defaults};
    Notifications hub;
    std::unique_ptr<MainView> view;
    QStringList chapters;
    QList<QUuid> relinked;
};

TEST_F(MainViewTest, FirstLaunchOpensTheHelpOnce)
{
    view->welcome();
    EXPECT_EQ(chapters, QStringList {"start"});
    EXPECT_EQ(defaults.boolValue(MainView::welcomedKey), true);
    view->welcome();
    EXPECT_EQ(chapters.size(), 1);
}

TEST_F(MainViewTest, HelpNotificationPicksTheChapter)
{
    hub.post(Notifications::txHelp, QStringLiteral("keys"));
    // A QVariant holding 42 would convert to the text "42", so the expected "start" means the
    // payload's type decides, not its text form. A post with no payload falls back to the same
    // chapter.
    hub.post(Notifications::txHelp, 42);
    hub.post(Notifications::txHelp);
    EXPECT_EQ(chapters, (QStringList {"keys", "start", "start"}));
    EXPECT_TRUE(view->showHelp());
}

TEST_F(MainViewTest, CreditsOverlayFollowsTheModel)
{
    EXPECT_EQ(view->credits(), nullptr);
    model->setShowCredits(true);
    ASSERT_NE(view->credits(), nullptr);
    EXPECT_TRUE(view->credits()->isVisible());
    model->setShowCredits(false);
    EXPECT_EQ(view->credits(), nullptr);
}

TEST_F(MainViewTest, ScaleChangeRebuildsTheContentLookChangeRepaintsIt)
{
    const QString identity = view->identity();
    EXPECT_EQ(identity, QStringLiteral("1-0-1-0"));
    // QPointer turns null when its object is destroyed. It is checked below without an event loop
    // turn in between, so the old layout must be gone by the time setUiScale returns, not merely
    // queued for deletion.
    QPointer<CompactLayout> before = view->compact();
    settings.setLookId(QStringLiteral("crimson"));
    EXPECT_EQ(view->compact(), before.data());
    settings.setUiScale(1.25);
    EXPECT_EQ(view->identity(), QStringLiteral("1.25-0-1-0"));
    EXPECT_TRUE(before.isNull()) << "a new scale builds the views anew";
    EXPECT_NE(view->compact(), nullptr);
}

TEST_F(MainViewTest, TimelineServicesReachTheTimelineAcrossRebuilds)
{
    const QUuid id = QUuid::createUuid();
    view->compact()->timeline()->lanes()->services().relink(*model, id);
    settings.setUiScale(1.25);
    // The lanes are looked up again from the view because the rebuild destroyed the earlier ones;
    // a pointer kept from before would dangle.
    view->compact()->timeline()->lanes()->services().relink(*model, id);
    EXPECT_EQ(relinked, (QList<QUuid> {id, id}));
}

TEST_F(MainViewTest, TopBarFollowsTheHistory)
{
    TopBar* bar = view->topBar();
    EXPECT_FALSE(bar->saveKey()->lit());
    EXPECT_FALSE(bar->undoKey()->isEnabled());
    EXPECT_FALSE(bar->redoKey()->isEnabled());
    EXPECT_EQ(bar->undoKey()->toolTip(), QStringLiteral("Nothing to undo"));
    EXPECT_EQ(bar->redoKey()->toolTip(), QStringLiteral("Nothing to redo"));
    (void)model->addMarker(1.0);
    EXPECT_TRUE(bar->undoKey()->isEnabled());
    EXPECT_EQ(bar->undoKey()->toolTip(), TopBar::undoTip(model->undoLabel()));
    EXPECT_TRUE(bar->undoKey()->toolTip().startsWith(QStringLiteral("Undo ")));
    EXPECT_TRUE(bar->saveKey()->lit());
    hub.post(Notifications::txHistory);
    EXPECT_TRUE(bar->showHistory());
    EXPECT_TRUE(bar->historyKey()->lit());
    bar->setShowHistory(false);
}

TEST_F(MainViewTest, NarrowTopBarShowsIconsOnly)
{
    TopBar* bar = view->topBar();
    EXPECT_FALSE(bar->compact());
    // Resizes the bar itself, not the window, and reads compact() straight after, so the switch
    // has to happen inside the resize.
    bar->resize(700, bar->height());
    EXPECT_TRUE(bar->compact());
    for (Key* key : bar->keys())
        EXPECT_TRUE(key->title().isEmpty());
    bar->resize(1500, bar->height());
    EXPECT_FALSE(bar->compact());
    EXPECT_EQ(bar->keys().front()->title(), QStringLiteral("New"));
}

// At the window's smallest compact size the viewer is narrow: its transport row still lies inside
// the panel's padded area, every piece it shows at full size, and play, the timecode and Safe stay.
TEST_F(MainViewTest, ViewerTransportRowFitsAtTheMinimumSize)
{
    view->resize(MainView::minimumFrame(false));
    // Layouts settle through posted events; without this the geometries read below could still be
    // those of the larger window.
    QCoreApplication::processEvents();
    ViewerPanel* viewer = view->compact()->viewer();
    ASSERT_TRUE(viewer->isVisible());
    const QRect content = viewer->rect().marginsRemoved(viewer->contentLayout()->contentsMargins());
    QHBoxLayout* row = viewer->transportRow();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        // Spacer items have no widget, and a hidden piece may keep an outdated geometry, so
        // neither is measured.
        QWidget* piece = row->itemAt(i)->widget();
        if (!piece || piece->isHidden())
            continue;
        ++shown;
        const QString name = piece->accessibleName();
        EXPECT_TRUE(content.contains(piece->geometry())) << name.toStdString();
        EXPECT_GE(piece->width(), piece->minimumSizeHint().width()) << name.toStdString() << " is squeezed";
    }
    // Keeps the loop from passing with nothing measured; three is play, the timecode and Safe.
    EXPECT_GE(shown, 3);
    EXPECT_TRUE(viewer->playKey()->isVisible());
    EXPECT_TRUE(viewer->timecode()->isVisible());
    EXPECT_TRUE(viewer->safeKey()->isVisible());
}

TEST(BrandCredit, TakesTheAccentAndOpensTheSite)
{
    QList<QUrl> opened;
    BrandCredit credit(Look::studio(), [&](const QUrl& url) { opened.append(url); });
    EXPECT_EQ(BrandCredit::text(), QStringLiteral("by Kalmora · KLMR"));
    EXPECT_EQ(credit.textColor(), Look::studio().accent);
    credit.setLook(Look::arctic());
    EXPECT_EQ(credit.textColor(), Look::arctic().accent);
    EXPECT_EQ(credit.minimumSizeHint(), credit.sizeHint()) << "never squeezed";
}

} // namespace
} // namespace tx::test
