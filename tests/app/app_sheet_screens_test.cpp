// The tool sheets on the screens users have, offscreen in the composed program. The Cover Maker
// takes its 1140 × 740 points where the screen holds them with the window manager's frame, and
// otherwise fits the screen, frame and all: every key of it (the template chips, the picture
// column's keys, the footer's "Export All Sizes…") lies whole inside the window and in view, the
// design column whole, and the columns scroll between the heading and the footer only where the
// screen is smaller than they need. (Before, the sheet was fixed at 1140 × 740: on a 1024 × 768
// screen its third template column, half its Words box and "Export All Sizes…" lay off the screen.)
// The Auto Edit sheet shows each recipe's description whole, wrapped inside its card, at its own
// size and larger.
#include "app_driver.h"

#include "tools/auto/auto_recipe.h"
#include "ui/auto/auto_edit_sheet.h"
#include "ui/cover/cover_design_column.h"
#include "ui/cover/cover_maker_sheet.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace tx::test {

namespace {

struct CoverScreen {
    const char* name;
    QSize screen; // its available area, in points
    QMargins frame; // the window manager's decoration
    bool partsSize; // whether the sheet keeps 1140 × 740
    bool columnsScroll; // whether the columns may scroll
};

// A stock window manager's frame (openbox's title bar and borders), and one twice that at 200 %.
constexpr QMargins openbox {1, 20, 1, 5};
constexpr QMargins openboxDoubled {2, 40, 2, 10};

const CoverScreen coverScreens[] = {
    {"1024x768", {1024, 768}, openbox, false, false},
    {"1280x800", {1280, 800}, openbox, true, false},
    {"3840x2160_at_200_percent", {1920, 1080}, openboxDoubled, true, false},
    {"1600x1000", {1600, 1000}, openbox, true, false},
    {"800x600", {800, 600}, openbox, false, true},
};

class AppCoverScreens : public AppDriver, public testing::WithParamInterface<CoverScreen> {
protected:
    // The nearest scroll area holding `w` below `root`; null when none.
    static QAbstractScrollArea* scrollerOf(const QWidget* w, const QWidget* root)
    {
        for (QWidget* up = w->parentWidget(); up && up != root; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
                if (area->viewport()->isAncestorOf(w))
                    return area;
        return nullptr;
    }
};

TEST_P(AppCoverScreens, EveryKeyOfTheCoverMakerLiesInsideTheScreen)
{
    const CoverScreen c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    CoverMakerSheet* sheet = openCover();
    ASSERT_NE(sheet, nullptr);
    // The window with its frame inside the screen, over the main window (where the window manager
    // puts it is the real window's checks' to hold).
    const QRect available(QPoint(0, 0), c.screen);
    const QRect content = CoverMakerSheet::frameFor(app->window().geometry(), available, c.frame);
    const QRect frame = content.marginsAdded(c.frame);
    EXPECT_TRUE(available.contains(frame)) << "the frame " << frame.x() << "," << frame.y() << " "
                                           << frame.width() << "x" << frame.height() << " leaves the screen";
    if (c.partsSize) {
        EXPECT_EQ(content.size(), CoverMakerSheet::preferredSize);
    }
    sheet->fitTo(available, c.frame);
    QApplication::processEvents();
    EXPECT_EQ(sheet->size(), content.size()) << "the sheet does not take its frame";

    // The columns scroll only on a screen too small for them.
    auto* columns = sheet->findChild<QScrollArea*>(QStringLiteral("coverColumns"));
    if (!c.columnsScroll) {
        EXPECT_EQ(columns->horizontalScrollBar()->maximum(), 0) << "the columns scroll sideways";
        EXPECT_EQ(columns->verticalScrollBar()->maximum(), 0) << "the columns scroll up and down";
    }

    // Every key inside the window and in view of what scrolls it: the columns (none scrolled) or a
    // column's own list (the candidate grid, the design form), which scrolls by the design.
    QStringList out;
    int keys = 0;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(sheet) || qobject_cast<QScrollBar*>(b->parentWidget()))
            continue;
        ++keys;
        const QRect r(b->mapTo(sheet, QPoint(0, 0)), b->size());
        const QString name = b->text().isEmpty() ? b->objectName() : b->text();
        if (c.columnsScroll && columns->isAncestorOf(b))
            continue; // reached by scrolling the columns on the smallest screen
        if (!sheet->rect().contains(r))
            out << name + QStringLiteral(" reaches out of the window");
        const QAbstractScrollArea* area = scrollerOf(b, sheet);
        if (area == columns)
            continue;
        if (area) {
            const QRect port(area->viewport()->mapTo(sheet, QPoint(0, 0)), area->viewport()->size());
            if (r.left() < port.left() || r.right() > port.right())
                out << name + QStringLiteral(" is cut off at the side of its list");
        }
    }
    EXPECT_GE(keys, 15);
    EXPECT_TRUE(out.isEmpty()) << out.join(u'\n').toStdString();

    // The footer's keys and the design column, whole and in the window.
    const QRect window = sheet->rect();
    for (const char* footer : {"coverClose", "coverSaveOne", "coverExportAll"}) {
        auto* key = sheet->findChild<QAbstractButton*>(QString::fromLatin1(footer));
        ASSERT_NE(key, nullptr) << footer;
        EXPECT_TRUE(window.contains(QRect(key->mapTo(sheet, QPoint(0, 0)), key->size()))) << footer;
    }
    auto* design = sheet->findChild<CoverDesignColumn*>();
    ASSERT_NE(design, nullptr);
    const QRect designArea(design->mapTo(sheet, QPoint(0, 0)), design->size());
    if (!c.columnsScroll) {
        EXPECT_TRUE(window.contains(designArea)) << "the design column reaches out of the window";
    }
    for (QGroupBox* group : design->findChildren<QGroupBox*>())
        EXPECT_LE(group->mapTo(design, QPoint(group->width(), 0)).x(), design->width())
            << group->title().toStdString() << " is cut off";

    const QPointer<CoverMakerSheet> shown(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Screens, AppCoverScreens, testing::ValuesIn(coverScreens),
    [](const testing::TestParamInfo<CoverScreen>& info) { return std::string(info.param.name); });

class AppAutoEditCards : public AppDriver {
protected:
    AutoEditSheet* openAutoEdit()
    {
        QToolButton* autoKey = nullptr;
        for (QToolButton* b : app->window().findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("AUTO") && b->isVisibleTo(&app->window()))
                autoKey = b;
        if (!autoKey || !autoKey->menu())
            return nullptr;
        emit autoKey->menu()->aboutToShow();
        for (QAction* a : autoKey->menu()->actions())
            if (a->text() == QStringLiteral("Auto Edit\u2026"))
                a->trigger();
        AutoEditSheet* sheet = nullptr;
        waitUntil(
            [&] {
                for (AutoEditSheet* s : app->window().findChildren<AutoEditSheet*>())
                    if (s->isVisible())
                        sheet = s;
                return sheet != nullptr;
            },
            5000);
        return sheet;
    }
};

TEST_F(AppAutoEditCards, EachRecipesDescriptionIsShownWholeInItsCard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    AutoEditSheet* sheet = openAutoEdit();
    ASSERT_NE(sheet, nullptr);
    // The sheet's own size (it opens inside a 1024 × 768 screen), and larger.
    for (const QSize size : {QSize(760, 640), QSize(1000, 720)}) {
        SCOPED_TRACE(size.width());
        sheet->resize(size);
        QApplication::processEvents();
        const QList<QAbstractButton*> cards = sheet->cards();
        ASSERT_EQ(cards.size(), AutoRecipes::pro().size());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const AutoRecipe& recipe = AutoRecipes::pro()[i];
            SCOPED_TRACE(recipe.id.toStdString());
            QAbstractButton* card = cards[i];
            QAbstractScrollArea* grid = nullptr;
            for (QWidget* up = card->parentWidget(); up && !grid; up = up->parentWidget())
                grid = qobject_cast<QAbstractScrollArea*>(up);
            ASSERT_NE(grid, nullptr);
            const QRect port(grid->viewport()->mapTo(sheet, QPoint(0, 0)), grid->viewport()->size());
            const QRect cardArea(card->mapTo(sheet, QPoint(0, 0)), card->size());
            EXPECT_GE(cardArea.left(), port.left()) << "the card is cut off on the left";
            EXPECT_LE(cardArea.right(), port.right()) << "the card is cut off on the right";
            // The description, in a label of its own, wrapped inside the card, every line of it.
            QLabel* blurb = nullptr;
            for (QLabel* l : card->findChildren<QLabel*>())
                if (l->text() == recipe.blurb)
                    blurb = l;
            ASSERT_NE(blurb, nullptr) << "the description is not shown";
            const QRect inCard(blurb->mapTo(card, QPoint(0, 0)), blurb->size());
            EXPECT_TRUE(card->rect().contains(inCard)) << "the description reaches out of its card";
            const QRect needs = blurb->fontMetrics().boundingRect(
                blurb->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, recipe.blurb);
            EXPECT_LE(needs.width(), blurb->contentsRect().width()) << "the description is cut across";
            EXPECT_LE(needs.height(), blurb->contentsRect().height()) << "the description is cut below";
        }
    }
    sheet->runCancel();
}

} // namespace

} // namespace tx::test
