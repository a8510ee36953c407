// The parts of other subsystems the timeline panel hosts: the AUTO and TOOLS items with the sheets
// they ask for, the undock key and the docked mixer.
#include "support/editor_fixture.h"

#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/tools_menu.h"
#include "ui/timeline/track_lanes_view.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>

namespace tx::test {

namespace {

// Prepares a shown panel and a full set of factories, but leaves setHosted() to each test, so that
// a test can look at the panel before hosting or swap a factory first.
class HostedTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        panel = std::make_unique<TimelinePanel>(*model, Look::studio());
        // Docked from the start, yet no dock exists until a factory for it is hosted.
        panel->setMixerDocked(true);
        panel->resize(1400, 700);
        panel->show();
        QApplication::processEvents();

        // Each menu factory receives a callback that asks the panel for a sheet; the item's action
        // only calls it. The captions callback also takes which sheet is wanted, the other two
        // take nothing.
        sheets.captionsVoiceItems = [this](EditorModel&, std::function<void(CaptionsVoiceSheet)> show) {
            showCaptions = show;
            return QList<MenuItem> {
                MenuItem::entry("Captions…", [show] { show(CaptionsVoiceSheet::captions); })};
        };
        sheets.lookToolItems = [](EditorModel&, TimelineSheets::Show show) {
            return QList<MenuItem> {MenuItem::entry("Auto Reframe…", show)};
        };
        sheets.autoItems = [](EditorModel&, TimelineSheets::Show show) {
            return QList<MenuItem> {MenuItem::entry("Auto Edit…", show)};
        };
        // Sheets are bare widgets told apart by object name. Their close callbacks are kept in
        // closes, so a test can fire one at a chosen moment, even after its sheet has been
        // replaced.
        auto makeSheet = [this](const QString& name, TimelineSheets::Close close) {
            auto* w = new QWidget;
            w->setObjectName(name);
            closes[name] = std::move(close);
            return w;
        };
        // makeSheet is captured by copy: it is a local of SetUp, while the factories run later,
        // from inside the tests.
        sheets.captionsVoiceSheet
            = [makeSheet](EditorModel&, CaptionsVoiceSheet, TimelineSheets::Close close) {
                  return makeSheet("captions", std::move(close));
              };
        sheets.autoEditSheet = [makeSheet](EditorModel&, TimelineSheets::Close close) {
            return makeSheet("auto", std::move(close));
        };
        sheets.reframeSheet = [makeSheet](EditorModel&, TimelineSheets::Close close) {
            return makeSheet("reframe", std::move(close));
        };
        sheets.undockKey = [](const Look&, QWidget* parent) {
            auto* key = new QWidget(parent);
            key->setObjectName("undock");
            return key;
        };
        sheets.mixerDock = [](EditorModel&, const Look&) {
            auto* mixer = new QWidget;
            mixer->setObjectName("mixer");
            // Gives the docked mixer a height of its own, so that undocking it measurably enlarges
            // the track area.
            mixer->setMinimumHeight(120);
            return mixer;
        };
    }
    void TearDown() override
    {
        // The panel goes first, then the widgets queued for deletion, so that none of them lingers
        // into the next test.
        panel.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // processEvents() called outside a running event loop does not deliver deferred deletions, so
    // they are sent explicitly.
    void flushDeletes() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TimelinePanel> panel;
    TimelineSheets sheets;
    std::function<void(CaptionsVoiceSheet)> showCaptions;
    QMap<QString, TimelineSheets::Close> closes;
};

TEST_F(HostedTest, MenusAskForSheetsOneAtATime)
{
    panel->setHosted(sheets);
    TimelineToolbar* toolbar = panel->toolbar();
    ToolsMenu* tools = toolbar->findChild<ToolsMenu*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->toolTip(), ToolsMenu::help);
    const QList<MenuItem> items = tools->items();
    // Each of the two hosted groups is followed by its own divider, the last one included.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].title, "Captions…");
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].title, "Auto Reframe…");
    EXPECT_TRUE(items[3].separator);

    items[0].action();
    EXPECT_EQ(panel->cvSheet(), CaptionsVoiceSheet::captions);
    ASSERT_NE(panel->sheet(), nullptr);
    EXPECT_EQ(panel->sheet()->objectName(), "captions");
    EXPECT_TRUE(panel->sheet()->isVisible());

    // Asking for another sheet closes the first; the first's late close leaves the second alone.
    toolbar->autoItems()[0].action();
    EXPECT_TRUE(panel->showAutoEdit());
    EXPECT_FALSE(panel->cvSheet().has_value());
    // A late call from a sheet that is no longer shown; it must not clear the state of its
    // successor.
    closes["captions"]();
    EXPECT_TRUE(panel->showAutoEdit());
    ASSERT_NE(panel->sheet(), nullptr);
    // A QPointer turns null when its widget is destroyed. The panel forgets the sheet as soon as
    // it closes, but the widget itself goes only when the deferred deletions are delivered.
    QPointer<QWidget> shown = panel->sheet();
    closes["auto"]();
    EXPECT_FALSE(panel->showAutoEdit());
    EXPECT_EQ(panel->sheet(), nullptr);
    flushDeletes();
    EXPECT_TRUE(shown.isNull());

    items[2].action();
    EXPECT_TRUE(panel->showReframe());
    closes["reframe"]();
    EXPECT_FALSE(panel->showReframe());
}

TEST_F(HostedTest, UndockKeyJoinsEveryRowAndTheMixerFollowsTheSetting)
{
    EXPECT_EQ(panel->mixerDock(), nullptr); // nothing hosted yet
    panel->setHosted(sheets);
    // The undock factory runs once per toolbar row, because a widget can have only one parent.
    EXPECT_EQ(panel->toolbar()->findChildren<QWidget*>("undock").size(), 3); // full, compact, scrolling
    ASSERT_NE(panel->mixerDock(), nullptr);
    // Lets the new dock be laid out and shown before its visibility and the track area's height
    // are read.
    QApplication::processEvents();
    EXPECT_TRUE(panel->mixerDock()->isVisible());
    const int areaWithMixer = panel->trackArea()->height();

    ASSERT_TRUE(panel->toolbar()->press("Mixer"));
    EXPECT_FALSE(panel->mixerDocked());
    EXPECT_EQ(panel->mixerDock(), nullptr);
    QApplication::processEvents();
    EXPECT_GT(panel->trackArea()->height(), areaWithMixer);

    panel->setMixerDocked(true);
    // The factory outlives the first dock: docking again makes a new mixer without another
    // setHosted().
    ASSERT_NE(panel->mixerDock(), nullptr);
}

TEST_F(HostedTest, LanesKeepTheirWidthWhenTheTrackAreaStartsScrolling)
{
    // Enough rows for the vertical scroll bar: the lanes take the narrower viewport's width.
    Project p = model->project();
    for (int i = 0; i < 8; ++i)
        p.tracks.append(Track {});
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    // A fresh panel without hosted sheets, so no mixer shares the 500 pt and the rows alone cause
    // the scrolling.
    panel = std::make_unique<TimelinePanel>(*model, Look::studio());
    panel->resize(1200, 500);
    panel->show();
    QApplication::processEvents();
    QWidget* lanes = reinterpret_cast<QWidget*>(panel->lanes());
    // Measured against the viewport, not the track area, since a vertical scroll bar takes its
    // width from the viewport.
    EXPECT_EQ(lanes->width(), panel->trackArea()->viewport()->width() - int(TimelineMetrics::header));
    EXPECT_GT(lanes->width(), 0);
}

// The docked mixer gives up height so that a short timeline still shows three tracks, and takes
// its full height back when the timeline grows.
TEST_F(HostedTest, TheDockedMixerLeavesTheLanesRoomForThreeTracks)
{
    // The explicit minimum of 40 is the lowest height the layout may give, the header alone; the
    // fixed policy makes the hint of 198 the highest.
    class Dock : public QWidget {
    public:
        Dock()
        {
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            setMinimumHeight(40);
        }
        QSize sizeHint() const override { return {600, 198}; }
    };
    sheets.mixerDock = [](EditorModel&, const Look&) { return new Dock; };
    panel->setHosted(sheets);
    const QList<TimelineRow> rows = TimelineRows::compute(model->project(), model->viewport());
    double third = 0; // the bottom of the third track's lane
    int tracks = 0;
    // The count moves only on track rows, so effect lanes between them add to the height without
    // being counted. The loop runs on past the third track to give the total checked below.
    for (const TimelineRow& row : rows)
        if (row.kind == TimelineRow::Kind::track && ++tracks == 3)
            third = row.bottom();
    ASSERT_EQ(tracks, 5);

    // Too short for three lanes and the dock's header, the dock keeps its header.
    const struct {
        // The order is part of the test: the panel shrinks from 900 to 360, and 460 then checks
        // that a dock squeezed to its header grows again.
        int height;
        int dock; // 0: between its header and its full height
    } cases[] = {{450, 0}, {520, 0}, {900, 198}, {360, 40}, {460, 0}};
    for (const auto& c : cases) {
        panel->resize(1400, c.height);
        QApplication::processEvents();
        // The second round settles layout work posted during the first, before the heights are
        // read.
        QApplication::processEvents();
        const int dock = panel->mixerDock()->height();
        const int lanes = panel->trackArea()->viewport()->height();
        // At this height three lanes cannot fit, so the check on the third lane is skipped.
        if (c.dock == 40) {
            EXPECT_EQ(dock, 40) << c.height;
            continue;
        }
        EXPECT_GE(lanes, third) << c.height << " high: the third lane is cut (dock " << dock << ")";
        if (c.dock)
            EXPECT_EQ(dock, c.dock) << c.height;
        else
            EXPECT_TRUE(dock > 40 && dock < 198) << c.height << ": " << dock;
    }
}

} // namespace

} // namespace tx::test
