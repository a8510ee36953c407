/*
 * Checks the exports badge, its list and the single rows against a feed held in memory and a
 * scheduler on a manual clock. A test changes the feed's data and emits jobsChanged, or advances
 * the scheduler, and then reads the texts the widgets show. Clicks travel the other way: the feed
 * records each command, so a test can compare the identifiers and locations it was given. Changing
 * the feed's fields directly sends no signal, so such a test has to emit one itself.
 */
#include "ui/kit/kit_test_support.h"

#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "ui/window/export_job_row.h"
#include "ui/window/exports_badge.h"
#include "ui/window/exports_feed.h"
#include "ui/window/exports_list.h"

#include <QLabel>
#include <QPushButton>

namespace tx::test {

namespace {

using State = ExportJob::State;

// A queue in memory: jobs and estimates set by the test.
class FakeFeed : public ExportsFeed {
public:
    QList<ExportJob> list;
    QMap<QUuid, double> estimates;
    QList<QUuid> cancelled;
    QList<QUrl> revealed;
    int clears = 0;

    QList<ExportJob> jobs() const override { return list; }
    std::optional<double> remaining(const ExportJob& job) const override
    {
        // Looked up before reading, because value() gives 0 for a missing key, which would pass
        // for a real estimate of no time left.
        if (estimates.contains(job.id))
            return estimates.value(job.id);
        return std::nullopt;
    }
    void cancel(const QUuid& id) override { cancelled << id; }
    void clearFinished() override { ++clears; }
    void reveal(const QUrl& url) override { revealed << url; }

    // Appends first and emits second, so a listener that reads the jobs finds the new one. The
    // returned reference points into the list and holds only until the next add, which may move
    // the elements.
    ExportJob& add(const QString& name, State state, double progress = 0)
    {
        list << ExportJob(
            name, QUrl::fromLocalFile("/tmp/" + name), Exporter::Format::h264, Project(), state, progress);
        emit jobsChanged();
        return list.last();
    }
};

class Exports : public ::testing::Test {
protected:
    // Declared before the scheduler, which is built from it.
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    FakeFeed feed;
};

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ClockCase {
    const char* label;
    double seconds;
    QString text;
};

class ExportClock : public ::testing::TestWithParam<ClockCase> { };

TEST_P(ExportClock, MinutesUnderAnHourHoursFromThereOn)
{
    EXPECT_EQ(ExportsFeed::clock(GetParam().seconds), GetParam().text);
}

// Seconds are rounded before they are split: 59.5 becomes 60 and reads 1:00, while 3599.4 becomes
// 3599 and stays below the hour. 3725 is 3600 + 120 + 5, so minutes get two digits once hours are
// shown.
INSTANTIATE_TEST_SUITE_P(Durations, ExportClock,
    ::testing::Values(ClockCase {"zero", 0, "0:00"}, ClockCase {"seventyFive", 75, "1:15"},
        ClockCase {"halfRoundsUp", 59.5, "1:00"}, ClockCase {"justUnderAnHour", 3599.4, "59:59"},
        ClockCase {"anHour", 3600, "1:00:00"}, ClockCase {"hoursUnpadded", 3725, "1:02:05"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Exports, TheBadgeAppearsWithTheFirstJobAndShowsTheRunningOne)
{
    ExportsBadge badge(feed, Look::studio(), scheduler);
    EXPECT_TRUE(badge.isHidden());

    ExportJob& first = feed.add("Trailer.mp4", State::running(), 0);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.toolTip(), ExportsBadge::tooltip);
    EXPECT_EQ(badge.caption(), "0%");
    EXPECT_EQ(badge.waitingText(), "");

    // Written through the reference while it still holds. Neither this nor the estimate sends a
    // signal; the two adds that follow do.
    first.progress = 0.1;
    feed.estimates[first.id] = 200;
    feed.add("Cut 2.mp4", State::queued());
    feed.add("Cut 3.mp4", State::queued());
    // 0.1 gives 10% and 200 s is 3 min 20 s. The waiting count leaves out the running job, so
    // three jobs read +2.
    EXPECT_EQ(badge.caption(), "10% \u00B7 3:20 left");
    EXPECT_EQ(badge.waitingText(), "+2");
    badge.resize(badge.sizeHint());
    EXPECT_TRUE(sameColour(grabImage(&badge).pixelColor(badge.width() / 2, 1), Look::studio().accent, 40));

    // Reached through the list, since the adds above may have invalidated the first reference.
    feed.list[0].state = State::done();
    emit feed.jobsChanged();
    EXPECT_EQ(badge.caption(), "EXPORTS");
    EXPECT_EQ(badge.waitingText(), ""); // nothing runs: the count is not shown
}

TEST_F(Exports, ClickingTheBadgeOpensAndClosesTheList)
{
    feed.add("Trailer.mp4", State::queued());
    // Built after the job was added, so no signal announces that job; it has to be read from the
    // feed.
    ExportsBadge badge(feed, Look::studio(), scheduler);
    badge.resize(badge.sizeHint());
    click(&badge, QPointF(5, 5));
    ASSERT_TRUE(badge.list());
    EXPECT_TRUE(badge.listShown());
    EXPECT_EQ(badge.list()->rowCount(), 1);
    click(&badge, QPointF(5, 5));
    EXPECT_FALSE(badge.listShown());
}

struct RowCase {
    const char* label;
    State state;
    bool timed; // started and finished set, 65 s apart
    QString stateText;
    QString detail; // "" none; "running" the running line
    // Whether each button is expected to be offered in this state.
    bool cancel, reveal;
};

class ExportRow : public ::testing::TestWithParam<RowCase> { };

TEST_P(ExportRow, ShowsTheStateAndItsButtons)
{
    const RowCase& c = GetParam();
    std::optional<QDateTime> started, finished;
    if (c.timed) {
        started = QDateTime::fromSecsSinceEpoch(1000);
        finished = QDateTime::fromSecsSinceEpoch(1065);
    }
    ExportJob job("Film.mp4", QUrl::fromLocalFile("/tmp/Film.mp4"), Exporter::Format::h264, Project(),
        c.state, 0.42, started, finished);
    ExportJobRow row(job, Look::studio());
    // The 65 s estimate is handed over in every state, so the other cases also show that only a
    // running row prints it.
    row.setJob(job, 65.0);
    EXPECT_EQ(row.stateText(), c.stateText);
    const QString detail = c.detail == "running"
        ? "42% \u00B7 about 1:05 left \u00B7 " + Exporter::rawValue(Exporter::Format::h264)
        : c.detail;
    EXPECT_EQ(row.detailText(), detail);
    // Asks isHidden() because the row is never shown: isVisible() would be false for both buttons
    // whatever the state.
    EXPECT_EQ(!row.cancelButton()->isHidden(), c.cancel);
    EXPECT_EQ(!row.revealButton()->isHidden(), c.reveal);
}

INSTANTIATE_TEST_SUITE_P(States, ExportRow,
    ::testing::Values(RowCase {"queued", State::queued(), false, "Waiting", "", true, false},
        RowCase {"running", State::running(), false, "", "running", true, false},
        RowCase {"doneTimed", State::done(), true, "", "Done in 1:05", false, true},
        RowCase {"doneUntimed", State::done(), false, "", "", false, true},
        RowCase {"cancelled", State::cancelled(), false, "Cancelled", "", false, false},
        RowCase {"failed", State::failed("Disk full"), false, "Failed", "Disk full", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Exports, ListRowsFollowTheQueueAndTheButtonsCallIt)
{
    feed.add("A.mp4", State::done());
    feed.add("B.mp4", State::running(), 0.5);
    ExportsList list(feed, Look::studio(), scheduler);
    ASSERT_EQ(list.rowCount(), 2);
    // Kept to compare later: when A goes, B moves from row 1 to row 0 and must still be this same
    // widget.
    ExportJobRow* b = list.rowAt(1);

    emit b->cancelButton()->clicked();
    EXPECT_EQ(feed.cancelled, QList<QUuid>({feed.list[1].id}));
    emit list.rowAt(0)->revealButton()->clicked();
    EXPECT_EQ(feed.revealed, QList<QUrl>({feed.list[0].url}));
    emit list.clearButton()->clicked();
    EXPECT_EQ(feed.clears, 1);

    // The estimate moves on every second without a change of the queue.
    feed.estimates[feed.list[1].id] = 30;
    scheduler.advance(1.0);
    EXPECT_TRUE(b->detailText().contains("about 0:30 left"));

    feed.list.removeFirst();
    emit feed.jobsChanged();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.rowAt(0), b); // kept by identifier
}

TEST_F(Exports, AVeryLongNameIsCutToOneLine)
{
    feed.add(QString(300, QLatin1Char('x')) + ".mp4", State::queued());
    ExportsList list(feed, Look::studio(), scheduler);
    list.show();
    QLabel* name = list.rowAt(0)->nameLabel();
    // The full name has 304 characters, so fewer than 300 means that it was cut, and the ellipsis
    // (U+2026) must stand at the very end.
    EXPECT_LT(name->text().size(), 300);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
    EXPECT_LE(name->sizeHint().width(), list.width());
}

} // namespace

} // namespace tx::test
