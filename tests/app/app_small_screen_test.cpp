// The main window on a 1024 × 768 screen, offscreen, in the composed program: framed as a stock
// window manager (openbox) frames it, at its first size and maximised, the window is no wider than
// the screen leaves it, and every key of the top bar and of the timeline's toolbar lies whole inside
// the window and in view (not scrolled out of the toolbar). (Before, the window's least width was
// 1100 points: the top bar's last keys and the toolbar's right keys lay off the screen.)
#include "app_driver.h"

#include "ui/kit/key.h"
#include "ui/kit/menu_key.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/window/top_bar.h"

#include <QAbstractButton>
#include <QScrollArea>

namespace tx::test {

namespace {

struct SmallScreen {
    const char* name;
    QSize screen;
    bool maximised;
};

class AppSmallScreen : public AppDriver, public testing::WithParamInterface<SmallScreen> {
protected:
    // The shown buttons under `root` that are not part of another button (a key's own parts).
    static QList<QAbstractButton*> shownKeys(QWidget* root)
    {
        QList<QAbstractButton*> keys;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(root) && b->width() > 0)
                keys.append(b);
        return keys;
    }
    static QString nameOf(const QAbstractButton* b)
    {
        if (const auto* key = qobject_cast<const Key*>(b))
            return key->title().isEmpty() ? key->iconName().value_or(QString()) : key->title();
        return b->text().isEmpty() ? b->toolTip().left(30) : b->text();
    }
    // What of `keys` does not lie whole inside `within` (a rectangle of `frame`'s coordinates), or
    // is drawn narrower than it asks to be, as "name at x-x" words.
    static QString outside(const QList<QAbstractButton*>& keys, const QWidget* frame, const QRect& within)
    {
        QStringList out;
        for (const QAbstractButton* b : keys) {
            const QRect r(b->mapTo(frame, QPoint(0, 0)), b->size());
            // A key narrower than it asks to be shows its legend cut ("EFFEC", "OMPAC").
            if (!within.contains(r) || b->width() < b->sizeHint().width())
                out << nameOf(b) + QStringLiteral(" at ") + QString::number(r.left()) + QLatin1Char('-')
                        + QString::number(r.right());
        }
        return out.join(QStringLiteral(", "));
    }
};

TEST_P(AppSmallScreen, EveryKeyOfTheTopBarAndTheTimelineToolbarIsOnTheScreen)
{
    const SmallScreen c = GetParam();
    const QRect available(QPoint(0, 0), c.screen);
    const QMargins decoration(1, 20, 1, 5);
    const QRect inside = available.marginsRemoved(decoration);
    const QSize least = app->window().minimumSizeHint().expandedTo(app->window().minimumSize());
    EXPECT_LE(least.width(), inside.width()) << "the window's least width";
    EXPECT_LE(least.height(), inside.height()) << "the window's least height";
    app->window().setGeometry(c.maximised ? inside : MainWindow::firstFrame(available, decoration));
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    ASSERT_TRUE(waitUntil([&] { return timeline->isVisible() && timeline->toolbar()->width() > 0; }, 5000));
    QCoreApplication::sendPostedEvents();
    QWidget& window = app->window();
    EXPECT_LE(window.width(), inside.width());
    EXPECT_LE(window.height(), inside.height());
    // The part of the window on the screen, in its own coordinates.
    const QRect onScreen = QRect(QPoint(0, 0), inside.size()).intersected(window.rect());

    TopBar* bar = app->view().topBar();
    TimelineToolbar* toolbar = timeline->toolbar();
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const QList<QAbstractButton*> barKeys = shownKeys(bar);
        EXPECT_GE(barKeys.size(), 12) << "the top bar's keys";
        EXPECT_EQ(outside(barKeys, &window, onScreen), QString()) << "top bar keys off the screen or cut";
        const QList<QAbstractButton*> toolKeys = shownKeys(toolbar->shownRow());
        EXPECT_GE(toolKeys.size(), 12) << "the toolbar's keys";
        EXPECT_EQ(outside(toolKeys, &window, onScreen), QString()) << "toolbar keys off the screen or cut";
        // In view where the row scrolls: none hidden past the scroller's edge.
        QWidget* view = toolbar;
        if (auto* scroller = toolbar->findChild<QScrollArea*>(); scroller && scroller->isVisible())
            view = scroller->viewport();
        EXPECT_EQ(outside(toolKeys, view, view->rect()), QString()) << "toolbar keys scrolled out of view";
    };
    check("at the first size");
    // Narrowed to its least and widened again, as the window manager's first frames may do.
    const QSize shown = window.size();
    window.resize(least);
    QCoreApplication::sendPostedEvents();
    window.resize(shown);
    QCoreApplication::sendPostedEvents();
    check("narrowed and widened again");
}

INSTANTIATE_TEST_SUITE_P(Screens, AppSmallScreen,
    testing::Values(SmallScreen {"default_1024x768", {1024, 768}, false},
        SmallScreen {"maximised_1024x768", {1024, 768}, true},
        SmallScreen {"maximised_1280x800", {1280, 800}, true}),
    [](const testing::TestParamInfo<SmallScreen>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tx::test
