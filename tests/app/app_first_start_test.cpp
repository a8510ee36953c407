// Starting the composed program offscreen on a support folder that works against it: a
// Defaults.json that is a folder or holds sizes and fractions far outside their controls' reach,
// and a support folder nothing can be written in. The window always shows, every pane keeps a
// visible size, the file is left holding values the controls can show, and the alerts about the
// folder come after the window, once. Then the first start's layout on the window sizes of common
// screens: the docked mixer shows its strips whole and an audio track stays in view.
#include "app_driver.h"

#include "support/scoped_settings.h"
#include "ui/kit/knob.h"
#include "ui/kit/screen_fit.h"
#include "ui/mixer/mixer_dock.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/viewer_panel.h"
#include "wire_settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tx::test {

namespace {

// Runs what was posted to the event loop before now, in order: a mark posted after it has run.
// The held alerts follow the window this way.
void runPostedWork()
{
    bool reached = false;
    QTimer::singleShot(0, qApp, [&reached] { reached = true; });
    EXPECT_TRUE(waitUntil([&] { return reached; }, 10000)) << "the event loop never reached the mark";
}

// The fakes' alerts, each with whether the main window was showing when it came.
class WindowFirstDialogs : public FakeDialogs {
public:
    void alert(const QString& title, const QString& message) override
    {
        shownAtAlert.push_back(window && window->isVisible());
        FakeDialogs::alert(title, message);
    }
    QPointer<QWidget> window;
    std::vector<bool> shownAtAlert;
};

class AppHostileStart : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir();
        support = QDir(dir->path()).filePath(QStringLiteral("support"));
    }

    void TearDown() override
    {
        app.reset();
        defaultsFile_.reset();
        supportDir.reset();
    }

    QString defaultsFile() const { return QDir(support).filePath(QStringLiteral("Defaults.json")); }

    // Builds and shows the program on the support folder as main() does; the alerts it posts once
    // the window is up are answered before this returns.
    void start()
    {
        supportDir.emplace("TX_SUPPORT_DIR", support.toUtf8());
        defaultsFile_.emplace([file = defaultsFile()] { Defaults::setStandardFile(file); },
            [] { Defaults::setStandardFile(QString()); });
        App::Options options;
        options.dialogs = &dialogs;
        options.exports = &queue;
        app = std::make_unique<App>(options);
        dialogs.window = &app->window();
        app->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window())) << "no main window";
        runPostedWork(); // the held alerts, posted to follow the window
    }

    // Every pane of the compact layout shown, at least this many points each way.
    void expectPanesVisible(int least = 40) const
    {
        CompactLayout* compact = app->view().compact();
        const QList<std::pair<const char*, QWidget*>> panes {{"browser", compact->browserView()},
            {"viewer", compact->viewer()}, {"inspector", compact->inspector()},
            {"timeline", compact->timeline()}};
        for (const auto& [name, pane] : panes) {
            SCOPED_TRACE(name);
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(pane->isVisible());
            EXPECT_GE(pane->width(), least);
            EXPECT_GE(pane->height(), least);
        }
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString support;
    // The support folder and the standard defaults file are the test's own from start() on.
    std::optional<EnvironmentSwitch> supportDir;
    std::optional<ScopedSwitch> defaultsFile_;
    WindowFirstDialogs dialogs;
    ExportQueue queue;
    std::unique_ptr<App> app;
};

double widestScreen()
{
    double w = 0;
    for (const QScreen* s : QGuiApplication::screens())
        w = std::max(w, double(s->availableGeometry().width()));
    return w;
}

TEST_F(AppHostileStart, HostileSizesAreHeldToTheirControlsAndWrittenBack)
{
    // Expected values as functions of the widest screen's width.
    using Want = std::function<double(double)>;
    const Want screenWide = [](double w) { return w; };
    const auto is = [](double v) { return Want([v](double) { return v; }); };
    const struct {
        const char* what;
        const char* text;
        Want browser, inspector, split;
    } cases[] = {
        {"huge and negative", R"({"tx.browserW": 1e308, "tx.inspectorW": -1e308, "tx.splitFrac": 1e308})",
            screenWide, is(260), is(1)},
        {"negative and huge", R"({"tx.browserW": -1e308, "tx.inspectorW": 1e308, "tx.splitFrac": -1e308})",
            is(220), screenWide, is(0)},
        {"fractions just outside", R"({"tx.browserW": 0, "tx.inspectorW": 0.5, "tx.splitFrac": 1.0000001})",
            is(220), is(260), is(1)},
        {"within reach: kept", R"({"tx.browserW": 300, "tx.inspectorW": 350, "tx.splitFrac": 0.6})", is(300),
            is(350), is(0.6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(support).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(support));
        {
            QFile f(defaultsFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        ASSERT_NO_FATAL_FAILURE(start());
        expectPanesVisible();
        EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts.front().first.toStdString();

        QFile f(defaultsFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const nlohmann::json written = nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(written.is_object()) << "the file was not rewritten as JSON";
        const double w = widestScreen();
        for (const auto& [key, want] : {std::pair {"tx.browserW", c.browser},
                 std::pair {"tx.inspectorW", c.inspector}, std::pair {"tx.splitFrac", c.split}}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(written.contains(key) && written[key].is_number()) << written.dump();
            EXPECT_NEAR(written[key].get<double>(), want(w), 1e-6);
        }
        app.reset();
        dialogs.alerts.clear();
        dialogs.shownAtAlert.clear();
    }
}

TEST_F(AppHostileStart, NumbersPastTheLargestDoubleAreSetAsideForTheDefaults)
{
    // JSON has no infinity: a number past the largest double makes the file unreadable, kept aside
    // under a name of its own while the panes take their default sizes.
    const QByteArray text = R"({"tx.browserW": 1e999, "tx.inspectorW": -1e999, "tx.splitFrac": 1e999})";
    ASSERT_TRUE(QDir().mkpath(support));
    {
        QFile f(defaultsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    expectPanesVisible();
    CompactLayout* compact = app->view().compact();
    EXPECT_DOUBLE_EQ(compact->splitFrac(), CompactSizes::defaultSplitFrac);
    QFile aside(defaultsFile() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the unreadable file was not kept";
    EXPECT_EQ(aside.readAll(), text);
}

TEST_F(AppHostileStart, AFolderInPlaceOfTheSettingsIsToldAfterTheWindow)
{
    ASSERT_TRUE(QDir().mkpath(defaultsFile()));
    ASSERT_NO_FATAL_FAILURE(start());
    expectPanesVisible();
    // The first start writes its "welcomed" mark, which the folder in the way refuses.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.alerts.empty(); }, 2000)) << "the failure was never told";
    EXPECT_EQ(dialogs.alerts.front().first, QStringLiteral("Couldn't save your settings"));
    EXPECT_TRUE(dialogs.alerts.front().second.contains(QStringLiteral("in the way")));
    for (bool shown : dialogs.shownAtAlert)
        EXPECT_TRUE(shown) << "an alert came before the main window";
    // Later changes fail the same way without telling again.
    Defaults::standard().setBool(QStringLiteral("tx.autoPanels"), false);
    runPostedWork();
    EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(AppHostileStart, ASupportFolderThatCannotBeWrittenIsToldOnceAfterTheWindow)
{
    // A regular file where the folder would need a parent: nothing can be made or written there,
    // whoever runs the test.
    const QString blocker = QDir(dir->path()).filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    support = QDir(blocker).filePath(QStringLiteral("support"));
    ASSERT_TRUE(SettingsWiring::unwritable(support).has_value());
    ASSERT_NO_FATAL_FAILURE(start());
    expectPanesVisible();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts.front().first, SettingsWiring::unwritableTitle);
    EXPECT_TRUE(dialogs.alerts.front().second.contains(QStringLiteral("Crash recovery")));
    EXPECT_TRUE(dialogs.shownAtAlert.front()) << "the alert came before the main window";
    // Settings that can't be saved say nothing more: the folder was told.
    Defaults::standard().setBool(QStringLiteral("tx.autoPanels"), false);
    runPostedWork();
    EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(AppHostileStart, AWritableSupportFolderStartsWithoutAlerts)
{
    EXPECT_FALSE(SettingsWiring::unwritable(support).has_value());
    ASSERT_NO_FATAL_FAILURE(start());
    expectPanesVisible();
    EXPECT_TRUE(dialogs.alerts.empty());
}

// The first start's layout on the main window a common screen gives, its menu bar included.
class AppFirstLayout : public AppDriver, public testing::WithParamInterface<QSize> { };

TEST_P(AppFirstLayout, TheDockedMixerShowsItsStripsAndAnAudioTrackStaysInView)
{
    const QSize screen = GetParam();
    app->window().setGeometry(
        MainWindow::firstFrame(QRect(QPoint(0, 0), screen), ScreenFit::assumedDecoration));
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    // The layout, and the scroll to the new sound's track, follow through the event loop: the
    // checks below, once they hold or the bound has passed.
    auto whole = [](QWidget* part) {
        return part && part->visibleRegion().boundingRect().height() == part->height();
    };
    auto settled = [&] {
        auto* dock = app->window().findChild<MixerDock*>();
        const QList<ChannelStripBase*> strips
            = dock ? dock->findChildren<ChannelStripBase*>() : QList<ChannelStripBase*> {};
        if (!dock || !dock->isVisible() || strips.isEmpty() || !whole(strips.first()->fader())
            || !whole(strips.first()->pan()))
            return false;
        QWidget* viewport = lanes()->parentWidget()->parentWidget();
        const TimelineRow r = row(audio);
        return viewport->rect().contains(
            QRect(lanes()->mapTo(viewport, QPoint(0, int(r.y))), QSize(10, int(r.height))));
    };
    runPostedWork();
    (void)waitUntil(settled, 10000); // what does not hold by then, the checks below name

    auto* dock = app->window().findChild<MixerDock*>();
    ASSERT_NE(dock, nullptr) << "no docked mixer at the first start";
    EXPECT_TRUE(dock->isVisible());
    const QList<ChannelStripBase*> strips = dock->findChildren<ChannelStripBase*>();
    ASSERT_FALSE(strips.isEmpty());
    for (ChannelStripBase* strip : strips) {
        SCOPED_TRACE(strip->accessibleName().toStdString());
        for (QWidget* part : std::initializer_list<QWidget*> {strip->fader(), strip->pan()}) {
            ASSERT_NE(part, nullptr);
            const QRect seen = part->visibleRegion().boundingRect();
            EXPECT_EQ(seen.height(), part->height())
                << "cut to " << seen.height() << " of " << part->height();
        }
        break; // the first strip on screen; the row scrolls sideways
    }

    // The newly placed sound's track lies wholly within the lanes' scrolled view.
    QWidget* lanesView = lanes();
    QWidget* viewport = lanesView->parentWidget()->parentWidget();
    const TimelineRow r = row(audio);
    const QRect rowRect(lanesView->mapTo(viewport, QPoint(0, int(r.y))), QSize(10, int(r.height)));
    EXPECT_TRUE(viewport->rect().contains(rowRect))
        << "audio row at y " << rowRect.y() << ".." << rowRect.bottom() << " in a view " << viewport->height()
        << " high";
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, AppFirstLayout, testing::Values(QSize(1600, 1000), QSize(1280, 800)),
    [](const testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

} // namespace

} // namespace tx::test
