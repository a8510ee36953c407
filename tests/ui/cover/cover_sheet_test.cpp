/*
 * Drives the cover maker sheet with its slow work faked: the fixture hands it a movie of flat
 * coloured frames, collects background jobs in a deque and answers the file choosers from a
 * member. Tests open the sheet, act on its widgets, then read the outcome from those widgets or
 * from the sheet's model. Queued jobs wait until drain() runs them on the test's own thread, so a
 * test can look at the sheet both in the middle of a scan and after it.
 */
#include "ui/cover/cover_maker_sheet.h"

#include "support/editor_fixture.h"
#include "tools/cover/cover_movie.h"
#include "ui/inspector/color_well.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <deque>

namespace tx {
namespace {

class CoverSheet : public test::EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        Project p;
        p.tracks[2].clips = {test::makeClip(QStringLiteral("A"), 0, 10)};
        putProject(p);
    }
    // The sheet is built on the fixture's model, clock and scheduler, so it goes first, while they
    // are still alive.
    void TearDown() override { sheet.reset(); }

    // Showing the sheet leaves a scan running whose jobs only pile up in the deque; a test that
    // wants a settled sheet must call drain() next.
    void open(QStringList stickers = {})
    {
        CoverMakerSheet::Services s;
        s.model.scheduler = &scheduler;
        s.model.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        s.model.buildMovie = [](const Project&, QString*) {
            return std::make_shared<CoverMovie>(QSize(640, 360), [](int side) -> CoverMovie::Grab {
                return [side](double t) {
                    // The longer side is capped at the movie's width: side 320 gives 320 x 180,
                    // side 2000 gives 640 x 360. Red grows with time, so frames differ from each
                    // other; t = 2 gives 60.
                    QImage image(std::min(side, 640), std::min(side, 640) * 9 / 16, QImage::Format_RGB32);
                    image.fill(QColor(40 + int(t * 10), 120, 200));
                    return image;
                };
            });
        };
        // Both choosers read stickerReply when they are called, so a test may set it after open().
        // Until then they return nothing chosen.
        s.model.panels.openImage = [this](const FileDialogs::OpenPanel&) { return stickerReply; };
        s.design.stickers = [stickers] { return stickers; };
        s.design.chooseSticker = [this](const QString&) { return stickerReply; };
        sheet = std::make_unique<CoverMakerSheet>(
            *model, model->clock(), s, [this] { ++closes; }, Look::studio());
        sheet->show();
    }
    // Runs the queue dry, moves the scheduler on by the preview delay, then runs whatever that
    // released. Each job is followed by runPending(), so work it posted can queue further jobs
    // before the next one is taken.
    void drain()
    {
        // The guard == 0 case lets the scheduler run once even when the queue is empty, since
        // pending work may be what queues the first job. The limit of 1000 ends this loop if jobs
        // keep queueing others.
        for (int guard = 0; guard < 1000 && (!jobs.empty() || guard == 0); ++guard) {
            scheduler.runPending();
            if (jobs.empty())
                break;
            // The job leaves the deque before it runs, because running it may push new jobs onto
            // the same deque.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
            scheduler.runPending();
        }
        scheduler.advance(CoverMakerModel::previewDelay);
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
            scheduler.runPending();
        }
    }
    template <typename T> T* child(const char* name) const
    {
        return sheet->findChild<T*>(QString::fromLatin1(name));
    }
    // Whether a form row of the design column shows (its field's row is visible in its form).
    bool rowShown(QWidget* field) const
    {
        // The field needs a parent widget; a parent whose layout is not a form counts as not
        // shown.
        auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
        return form && form->isRowVisible(field);
    }
    CoverDesignColumn* column() const { return sheet->findChild<CoverDesignColumn*>(); }

    std::deque<std::function<void()>> jobs;
    std::optional<QUrl> stickerReply;
    int closes = 0;
    // Declared last, so it is destroyed before the jobs, reply and counter that its callbacks
    // reach through this.
    std::unique_ptr<CoverMakerSheet> sheet;
};

TEST_F(CoverSheet, TheScanButtonSaysLookingAndShowsProgressWhileScanning)
{
    open();
    auto* scan = child<QPushButton>("coverScan");
    ASSERT_TRUE(scan);
    // The scan's work is still queued, which holds the button in its busy state long enough to
    // check it.
    EXPECT_EQ(scan->text(), QStringLiteral("Looking\u2026"));
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_TRUE(sheet->tiles().isEmpty()) << "no placeholder tiles before the scan delivers";
    drain();
    EXPECT_EQ(scan->text(), QStringLiteral("Find the Best Frames"));
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_FALSE(sheet->tiles().isEmpty());
    int chosen = 0;
    // Adding up the lit tiles also catches two being lit at once.
    for (CandidateTile* t : sheet->tiles())
        chosen += t->chosen();
    EXPECT_EQ(chosen, 1) << "the first scan took its best frame";
}

TEST_F(CoverSheet, TilesCountFramesAtThirtyAndNoTileIsLitWithoutAChoice)
{
    CoverCandidate c;
    c.id = QUuid::createUuid();
    // At 30 frames a second, 75.5 is 1 minute, 15 seconds and 0.5 * 30 = 15 frames.
    c.time = 75.5;
    CandidateTile tile(c, Look::studio());
    EXPECT_EQ(tile.caption(), QStringLiteral("00:01:15:15"));
    EXPECT_EQ(tile.toolTip(), QStringLiteral("Frame at 00:01:15:15"));
    // Notes take the timecode's place in the caption, but the tooltip keeps giving the time.
    c.notes = QStringLiteral("Sharp \u00B7 Well lit");
    CandidateTile noted(c, Look::studio());
    EXPECT_EQ(noted.caption(), c.notes);
    EXPECT_EQ(noted.toolTip(), QStringLiteral("Frame at 00:01:15:15"));

    open();
    drain();
    // Taking the playhead's frame replaces the scan's own pick, so the tile lit by the scan must
    // go dark.
    model->setPlayhead(1);
    child<QPushButton>("coverPlayhead")->click();
    drain();
    for (CandidateTile* t : sheet->tiles())
        EXPECT_FALSE(t->chosen());
}

TEST_F(CoverSheet, FrameColourAndStickerRowsFollowTheDesign)
{
    auto dir = test::makeTempDir();
    const QString logo = dir->filePath(QStringLiteral("Logo.PNG"));
    open({logo, dir->filePath(QStringLiteral("spin.apng")), dir->filePath(QStringLiteral("clip.mov"))});
    drain();
    CoverDesignColumn* design = column();
    ASSERT_TRUE(design);
    // The animated image and the movie are left out, while the upper case extension of the logo is
    // accepted. Labels drop the extension.
    const auto entries = design->stickerEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, QStringLiteral("None"));
    EXPECT_EQ(entries[1].first, QStringLiteral("Logo"));

    auto* frame = child<ValueRow>("coverFrame");
    auto* sticker = child<QComboBox>("coverSticker");
    ASSERT_TRUE(frame && sticker);
    QList<QWidget*> stickerRows;
    // These two rows are found by type and by sharing the sticker picker's parent.
    for (QWidget* w : design->findChildren<QWidget*>())
        if (w != frame && w != sticker && w->parentWidget() == sticker->parentWidget()
            && (qobject_cast<QComboBox*>(w) || qobject_cast<ValueRow*>(w)))
            stickerRows.append(w); // the corner picker and the sticker size
    // An empty list would let the loops over these rows pass without checking anything.
    ASSERT_EQ(stickerRows.size(), 2);
    for (QWidget* w : stickerRows)
        EXPECT_FALSE(rowShown(w));

    const QList<ColorWell*> wells = design->findChildren<ColorWell*>();
    // The index used for the frame well depends on the order in which the wells sit in the object
    // tree.
    ASSERT_EQ(wells.size(), 3); // title, accent, frame
    EXPECT_FALSE(rowShown(wells[2])) << "no frame, no frame colour";
    EXPECT_EQ(frame->readoutText(), QStringLiteral("0.000"));
    SliderTrack* track = frame->slider();
    track->openField();
    track->field()->setText(QStringLiteral("0.001")); // of the shorter side
    QTest::keyClick(track->field(), Qt::Key_Return);
    EXPECT_NEAR(sheet->coverModel().design().frame, 0.001, 1e-9);
    EXPECT_EQ(frame->readoutText(), QStringLiteral("0.001"));
    EXPECT_TRUE(rowShown(wells[2]));

    // Setting the index in code does not emit activated(), which Qt keeps for user choices, so the
    // signal is sent by hand.
    sticker->setCurrentIndex(1);
    emit sticker->activated(1);
    EXPECT_EQ(sheet->coverModel().design().sticker, QUrl::fromLocalFile(logo));
    for (QWidget* w : stickerRows)
        EXPECT_TRUE(rowShown(w));

    // A file from elsewhere shows as one more entry and is the current one.
    stickerReply = QUrl::fromLocalFile(QStringLiteral("/elsewhere/brand.png"));
    for (QPushButton* b : design->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Choose a Sticker or Logo File\u2026"))
            b->click();
    ASSERT_EQ(sticker->count(), 3);
    EXPECT_EQ(sticker->itemText(2), QStringLiteral("brand"));
    EXPECT_EQ(sticker->currentIndex(), 2);

    // The box itself still stands at entry 2, so the sticker is cleared only if the handler goes
    // by the index in the signal.
    emit sticker->activated(0);
    EXPECT_FALSE(sheet->coverModel().design().sticker);
    for (QWidget* w : stickerRows)
        EXPECT_FALSE(rowShown(w));
    drain();
}

TEST_F(CoverSheet, AChipStaysLitAfterEditsAndTheNoteIsPlainText)
{
    open();
    drain();
    auto* release = child<QPushButton>("coverTemplate.release");
    ASSERT_TRUE(release);
    release->click();
    EXPECT_TRUE(release->isChecked());
    EXPECT_FALSE(child<QPushButton>("coverTemplate.bold")->isChecked());
    // The edit goes through the model, past the chips: a lit chip tells which template was picked,
    // not that the design still equals it.
    CoverDesign d = sheet->coverModel().design();
    d.darken = 0.7;
    sheet->coverModel().setDesign(d);
    EXPECT_TRUE(release->isChecked());
    EXPECT_EQ(child<QLabel>("coverNote")->textFormat(), Qt::PlainText);
    drain();
}

TEST_F(CoverSheet, EscapeStopsARunningScanAndCloses)
{
    open();
    ASSERT_TRUE(sheet->coverModel().scanning());
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    // The close callback only counts, so the sheet lives on and its model can still be examined.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sheet->coverModel().scanning());
    // The stopped scan's jobs may still be in the deque; running them late must not bring its
    // results back.
    drain();
    EXPECT_TRUE(sheet->coverModel().candidates().isEmpty()) << "the stopped scan never publishes";
}

} // namespace
} // namespace tx
