// Controls a user reaches in the composed program: a value typed into the inspector through the
// read-out beside its slider, and the top bar's exports badge coming, growing and going while
// everything else in the window stays where it was.
#include "app_driver.h"

#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/transform_section.h"
#include "ui/kit/slider_track.h"
#include "ui/window/exports_badge.h"
#include "ui/window/top_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

namespace tx::test {

namespace {

// Works the window with simulated mouse and key events, and the exports badge with a queue whose
// job does no work. The typed-value test compares the clip's value and the undo stack's size after
// Return, Escape and Undo. For the badge, the runner only stores its progress and done callbacks,
// so the test itself decides when the export advances and ends. A map of widget rectangles taken
// while the badge is hidden is the baseline for each later stage.
class AppTypedValue : public AppDriver { };

TEST_F(AppTypedValue, PositionXTakesANumberTypedAfterAClickOnItsReadOut)
{
    Clip clip;
    ASSERT_NO_FATAL_FAILURE(startWithMovie(
        QStringLiteral("blue.mp4"), QStringLiteral("color=c=blue:size=320x180:rate=30:duration=2"), clip));
    const int track = videoTrack();
    click(lanes(), pointAt(track, clip.start + clip.duration / 2));
    ASSERT_EQ(model().selection().clipID(), clip.id);
    InspectorView* inspector = app->view().compact()->inspector();
    ASSERT_NE(inspector, nullptr);
    ClipAdjustments* adjustments = inspector->adjustments();
    ASSERT_NE(adjustments, nullptr);
    auto* transform
        = qobject_cast<TransformSection*>(adjustments->section(ClipAdjustments::Section::transform));
    ASSERT_NE(transform, nullptr);
    KeyedSlider* x = transform->slider(QStringLiteral("Position X"));
    ASSERT_NE(x, nullptr);
    QLabel* readout = x->readout();
    // The click below aims at the read-out's centre, which means nothing until the layout has
    // given it a width.
    ASSERT_TRUE(waitUntil([&] { return readout->isVisible() && readout->width() > 0; }, 5000));
    EXPECT_EQ(readout->toolTip(), ValueControl::readoutTip);
    EXPECT_EQ(x->slider()->toolTip(), ValueControl::controlTip);

    // A single click opens the field; Return sets the number as one undo step.
    const std::size_t before = model().undoStack().size();
    QTest::mouseClick(readout, Qt::LeftButton, Qt::NoModifier, readout->rect().center());
    // The slider gives a field only while one is open; null after Return or Escape is how the test
    // knows that it closed.
    QLineEdit* field = x->slider()->field();
    ASSERT_NE(field, nullptr) << "a click on the read-out opened no field";
    EXPECT_TRUE(field->isVisible());
    // QTest sends keys straight to the widget it is given, so typing would work here even without
    // focus. Asking the window for its focus widget also works when the offscreen window is not
    // the active one.
    EXPECT_EQ(field->window()->focusWidget(), field) << "the keys would not reach the field";
    // The typed digits must replace the old number, not join it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("120"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(x->slider()->field(), nullptr);
    EXPECT_DOUBLE_EQ(model().clip(clip.id)->transform.x.value, 120);
    EXPECT_EQ(model().undoStack().size(), before + 1) << "the typed value is one undo step";
    // Looked up again, so that the check holds even if the edit rebuilt the section's rows.
    x = transform->slider(QStringLiteral("Position X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->readoutText(), QStringLiteral("120"));

    // A double-click opens it too; Escape leaves it and changes nothing.
    readout = x->readout();
    QTest::mouseDClick(readout, Qt::LeftButton, Qt::NoModifier, readout->rect().center());
    field = x->slider()->field();
    ASSERT_NE(field, nullptr) << "a double-click on the read-out opened no field";
    field->selectAll();
    // A number unlike the 120 already set, so that a value wrongly kept on Escape would show in
    // the model.
    QTest::keyClicks(field, QStringLiteral("-300"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(x->slider()->field(), nullptr);
    EXPECT_DOUBLE_EQ(model().clip(clip.id)->transform.x.value, 120);
    EXPECT_EQ(model().undoStack().size(), before + 1);

    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    // One Undo goes from 120 straight back to the starting 0, which also shows that the cancelled
    // entry left no step of its own.
    EXPECT_DOUBLE_EQ(model().clip(clip.id)->transform.x.value, 0);
}

// The export queue runs a job that waits for the test: the badge shows while it "runs".
class AppExportsBadge : public AppDriver {
protected:
    void SetUp() override
    {
        AppDriver::SetUp();
        // The App goes before the assignment below destroys the old queue, and is rebuilt only
        // once the new one is in place.
        app.reset();
        ExportQueue::Options exports;
        exports.playSound = [](const QString&) {};
        exports.reveal = [](const QUrl&) {};
        // Returns at once without calling done, so the job counts as running until the test calls
        // `finish`.
        exports.runner = [this](const ExportJob&, Exporter::Progress progress, ExportQueue::Done done) {
            report = std::move(progress);
            finish = std::move(done);
        };
        queue = std::make_unique<ExportQueue>(exports);
        rebuildApp(appOptions());
    }

    // Where every shown widget of the window is, in the window's coordinates, but the badge.
    QMap<QWidget*, QRect> places(const QWidget* badge) const
    {
        QMap<QWidget*, QRect> at;
        QWidget& window = app->window();
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->isVisible() && w != badge && w->window() == &window)
                at.insert(w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
        return at;
    }

    // Every widget shown both times is where it was.
    static void expectSame(
        const QMap<QWidget*, QRect>& before, const QMap<QWidget*, QRect>& now, const char* when)
    {
        int compared = 0;
        int moved = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // A widget hidden or deleted since has no second place to compare, and skipping it
            // here keeps its pointer from being used below.
            if (!now.contains(it.key()))
                continue;
            ++compared;
            const QRect then = it.value();
            const QRect there = now.value(it.key());
            // Every move is counted but only the first five are described: with eight moved, five
            // are listed and the check below reports 8.
            if (there != then && ++moved <= 5)
                ADD_FAILURE() << when << ": a " << it.key()->metaObject()->className() << " \""
                              << it.key()->objectName().toStdString() << "\" moved from (" << then.x() << ", "
                              << then.y() << " " << then.width() << "x" << then.height() << ") to ("
                              << there.x() << ", " << there.y() << " " << there.width() << "x"
                              << there.height() << ")";
        }
        EXPECT_EQ(moved, 0) << when;
        // Without this, two maps with hardly a widget in common would pass as unmoved.
        EXPECT_GT(compared, 10) << when << ": the window's widgets were not found";
    }

    // Both stay empty until the queue starts the job and the runner fills them.
    Exporter::Progress report;
    ExportQueue::Done finish;
};

TEST_F(AppExportsBadge, ItsComingGrowingAndGoingMovesNothingElseInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* badge = app->view().topBar()->findChild<ExportsBadge*>();
    ASSERT_NE(badge, nullptr);
    ASSERT_FALSE(badge->isVisible());
    // Lets pending layout work finish before the baseline is taken, or a late move would be blamed
    // on the badge.
    QApplication::processEvents();
    const QMap<QWidget*, QRect> idle = places(badge);

    queue->add(ExportJob(QStringLiteral("long.mp4"), QUrl::fromLocalFile(out(QStringLiteral("long.mp4"))),
        Exporter::allCases().front(), model().project(), ExportJob::State::queued()));
    // Waiting for `report` as well makes sure that the runner has been called before the test uses
    // its callback.
    ASSERT_TRUE(waitUntil([&] { return badge->isVisible() && badge->running() && report; }, 5000));
    QApplication::processEvents();
    expectSame(idle, places(badge), "shown");
    const int slim = badge->width();

    report(0.42);
    ASSERT_TRUE(waitUntil([&] { return badge->caption().startsWith(QStringLiteral("42%")); }, 5000));
    QApplication::processEvents();
    // Equal is allowed: the badge may already have room for the longer caption, but it must not
    // shrink.
    EXPECT_GE(badge->width(), slim);
    expectSame(idle, places(badge), "grown");

    // A finished export may show its notice further down the window: from here the top bar and
    // everything in it stay where they were.
    TopBar* bar = app->view().topBar();
    auto inBar = [&](const QMap<QWidget*, QRect>& all) {
        QMap<QWidget*, QRect> kept;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (it.key() == bar || bar->isAncestorOf(it.key()))
                kept.insert(it.key(), it.value());
        return kept;
    };
    // Ends the job with no error. The badge stops running but stays on show until the finished
    // jobs are cleared.
    finish(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !badge->running(); }, 5000));
    QApplication::processEvents();
    EXPECT_TRUE(badge->isVisible());
    expectSame(inBar(idle), inBar(places(badge)), "done");

    queue->clearFinished();
    ASSERT_TRUE(waitUntil([&] { return !badge->isVisible(); }, 5000));
    QApplication::processEvents();
    // Compared with the idle map and not the previous stage, so small shifts can't add up unseen.
    expectSame(inBar(idle), inBar(places(badge)), "gone");
}

} // namespace

} // namespace tx::test
