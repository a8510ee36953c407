// The cover maker's and the collage's sheets at the size they open at: every label and button is
// shown whole (none cut off by its column, none squeezed below what its text needs), no part of
// them scrolls sideways, and each collage card's name fits its card. A collage of five movies
// then leaves the timeline's video tracks in their numbers' order.
#include "app_driver.h"

#include "tools/collage/apply_collage.h"
#include "tools/collage/collage_engine.h"
#include "ui/collage/collage_card.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/cover/cover_maker_sheet.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace tx::test {

namespace {

// What does not fit in `sheet`, one line each.
QStringList cutOff(const QWidget* sheet)
{
    QStringList out;
    for (const QAbstractScrollArea* area : sheet->findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            out << QStringLiteral("a %1 scrolls sideways")
                       .arg(QString::fromLatin1(area->metaObject()->className()));
    for (QWidget* w : sheet->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!w->isVisible() || (!label && !button))
            continue;
        const QString text = label ? label->text() : button->text();
        if (text.isEmpty())
            continue;
        const QString what = QStringLiteral("%1 \"%2\"")
                                 .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40));
        // Inside the sheet, and inside the viewport of the scroll area it is in, across.
        const QRect inSheet(w->mapTo(sheet, QPoint(0, 0)), w->size());
        if (!sheet->rect().contains(inSheet))
            out << what + QStringLiteral(" reaches out of the sheet");
        for (QWidget* up = w->parentWidget(); up && up != sheet; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                const QRect port(area->viewport()->mapTo(sheet, QPoint(0, 0)), area->viewport()->size());
                if (inSheet.left() < port.left() || inSheet.right() > port.right())
                    out << what + QStringLiteral(" is cut off by its column");
                break;
            }
        // Not squeezed below what its text needs.
        if (label && !label->wordWrap() && label->textFormat() != Qt::RichText
            && label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
            out << what + QStringLiteral(" is cut short");
        // A push button's text with its frame and a little room on both sides.
        if (button && qobject_cast<QPushButton*>(w)) {
            const int sides = 2 * (w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 2);
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            if (w->width() < button->fontMetrics().horizontalAdvance(text) + sides + icon)
                out << what
                        + QStringLiteral(" is squeezed (%1 points for %2)")
                              .arg(w->width())
                              .arg(button->fontMetrics().horizontalAdvance(text));
        }
    }
    return out;
}

class AppSheetsFit : public AppDriver {
protected:
    template <class Sheet> Sheet* shown() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (Sheet* s : w->findChildren<Sheet*>())
                if (s->isVisible())
                    return s;
        return nullptr;
    }

    // n movies of 2 s each, one after the other on the bottom video track; its index.
    int movies(int n)
    {
        const int track = videoTrack();
        QList<QUrl> files;
        for (int i = 0; i < n; ++i) {
            const QString movie = out(QStringLiteral("m%1.mp4").arg(i));
            EXPECT_TRUE(makeMedia(movie,
                {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=30:duration=2"), "-c:v",
                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
            files << QUrl::fromLocalFile(movie);
        }
        dropFiles(pointAt(track, 0.05), files);
        EXPECT_TRUE(waitUntil([&] { return clips(track).size() == n; }, importWait))
            << model().status().toStdString();
        return track;
    }
};

TEST_F(AppSheetsFit, TheCoverMakerShowsEveryControlWholeAtItsSize)
{
    ASSERT_NO_FATAL_FAILURE(start());
    movies(1);
    QAction* entry = toolsAction(LookToolsBMenu::coverTitle);
    ASSERT_TRUE(entry);
    entry->trigger();
    CoverMakerSheet* cover = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cover = shown<CoverMakerSheet>()) != nullptr; }, 5000));
    QApplication::processEvents();
    const QStringList problems = cutOff(cover);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
    // The three places of the title, side by side, each whole.
    int placements = 0;
    for (QPushButton* b : cover->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Top") || b->text() == QStringLiteral("Middle")
            || b->text() == QStringLiteral("Bottom"))
            placements += b->isVisible();
    EXPECT_EQ(placements, 3);
    QTest::keyClick(cover, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return shown<CoverMakerSheet>() == nullptr; }, 5000));
}

TEST_F(AppSheetsFit, TheCollageSheetShowsEveryNameWholeAndItsTracksComeInOrder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = movies(5);
    click(lanes(), pointAt(track, 1.0));
    QAction* open = toolsAction(LookToolsBMenu::collageTitle);
    ASSERT_TRUE(open);
    open->trigger();
    CollageSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<CollageSheet>()) != nullptr; }, 5000));
    QApplication::processEvents();
    const QStringList problems = cutOff(sheet);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
    ASSERT_FALSE(sheet->cards().isEmpty());
    CollageCard* wide = nullptr;
    for (CollageCard* card : sheet->cards()) {
        const QRectF area = card->labelArea();
        const QRect needs = QFontMetrics(CollageCard::labelFont())
                                .boundingRect(area.toAlignedRect(),
                                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, card->layout().name);
        EXPECT_LE(needs.height(), area.height()) << card->layout().name.toStdString() << " is cut off below";
        EXPECT_LE(needs.width(), area.width() + 1)
            << card->layout().name.toStdString() << " is cut off across";
        if (card->layout().cells.size() == 5 || card->layout().name.startsWith(QStringLiteral("3 \u00D7")))
            wide = card;
    }

    // Five movies in a row of six boxes: the collage stacks them on tracks that read in order.
    ASSERT_TRUE(wide);
    QTest::mouseClick(wide, Qt::LeftButton);
    ASSERT_TRUE(sheet->makeButton()->isEnabled());
    QTest::mouseClick(sheet->makeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown<CollageSheet>() == nullptr; }, 5000));
    EXPECT_EQ(model().undoLabel(), CollageEngine::undoLabel);
    QStringList order;
    QStringList clipsUp;
    for (const Track& t : model().project().tracks)
        if (t.kind == TrackKind::video) {
            order << t.name;
            for (const Clip& c : t.clips)
                clipsUp.prepend(c.name);
        }
    EXPECT_EQ(order,
        QStringList({"Video 5", "Video 4", "Video 3", "Video 2", "Video 1", CollageEngine::backgroundName}));
    EXPECT_EQ(clipsUp, QStringList({CollageEngine::backgroundName, "m0", "m1", "m2", "m3", "m4"}));
}

} // namespace

} // namespace tx::test
