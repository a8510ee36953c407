/*
 * Exercises the help view through its widgets: which chapters the sidebar lists, which page is
 * shown, what a search marks and what the two buttons call. A view is built from a chapter id and
 * a pair of callbacks, left empty where no button is pressed. The list and the page are separate
 * state, so a search or a cleared selection changes the first and leaves the second alone. The
 * expected ids, titles and counts come from the built-in manual and have to change along with it.
 */
#include "ui/help/help_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tx {

TEST(HelpView, OpensAtTheChapterGivenWithAllChaptersListed)
{
    TXHelpView view(QStringLiteral("keys"), {});
    EXPECT_EQ(view.listed().size(), 50);
    EXPECT_EQ(view.listed().front(), "start");
    EXPECT_EQ(view.listed().back(), "mac");
    EXPECT_EQ(view.pageTitle(), "Keyboard shortcuts");
    EXPECT_EQ(view.pageHeadings(), QStringList({"Playback & moving around", "Editing", "Project & view"}));
    // None of the headings above starts with a level, so there is nothing to make a chip from.
    EXPECT_TRUE(view.pageChips().isEmpty());
    EXPECT_EQ(view.sidebar()->currentItem()->data(Qt::UserRole).toString(), "keys");
    EXPECT_EQ(view.searchField()->placeholderText(), "Search help");
    EXPECT_EQ(view.exportButton()->toolTip(), "Save the whole manual as one web page");
}

TEST(HelpView, UnknownChapterShowsAnEmptyPageUntilARowIsChosen)
{
    TXHelpView view(QStringLiteral("nothing"), {});
    EXPECT_EQ(view.pageTitle(), "");
    EXPECT_TRUE(view.paragraphViews().isEmpty());
    // Changing the current row is enough to turn the page; no click is needed.
    view.sidebar()->setCurrentRow(2);
    EXPECT_EQ(view.selected(), "how");
    EXPECT_EQ(view.pageChips(), QStringList({"BEGINNER", "ADVANCED"}));
    view.sidebar()->clearSelection();
    // Qt keeps the current item apart from the selection, so both have to be cleared to leave the
    // sidebar with no chapter.
    view.sidebar()->setCurrentItem(nullptr);
    EXPECT_EQ(view.selected(), "how") << "clearing the selection keeps the page";
}

TEST(HelpView, SearchNarrowsTheListButKeepsThePage)
{
    TXHelpView view(QStringLiteral("start"), {});
    view.setSearch(QStringLiteral("zzqqxx"));
    EXPECT_TRUE(view.listed().isEmpty());
    EXPECT_EQ(view.pageTitle(), "Quick start");
    view.setSearch(QStringLiteral("BLADE"));
    const QStringList upper = view.listed();
    view.setSearch(QStringLiteral("blade"));
    EXPECT_EQ(view.listed(), upper);
    // Two empty lists would also compare equal above; this makes sure the search found something.
    EXPECT_TRUE(upper.contains(QStringLiteral("cutting")));
}

TEST(HelpView, MarksOnlyTheFirstMatchOfEachParagraphAsAFormat)
{
    const QString markup = QStringLiteral("<b>bold</b> and <b>bold</b>");
    // The query is matched as plain characters, whatever its case. The second <b>, at position 16,
    // stays unmarked.
    const auto ranges = TXHelpView::highlight(markup, QStringLiteral("<B>"));
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 3);
    EXPECT_EQ(ranges[0].format.background().color(), TXHelpView::highlightColour());
    EXPECT_TRUE(TXHelpView::highlight(markup, QString()).isEmpty());

    TXHelpView view(QStringLiteral("cutting"), {});
    // A single letter is likely to recur within a paragraph and also occurs in bold tags, so extra
    // marks or damaged markup would show. Being one character, its mark cannot be split in two by
    // a change of format.
    view.setSearch(QStringLiteral("B"));
    bool markupLeft = false;
    for (QTextEdit* p : view.paragraphViews()) {
        for (QTextBlock b = p->document()->begin(); b.isValid(); b = b.next()) {
            const QList<QTextLayout::FormatRange> formats = b.textFormats();
            int marked = 0;
            for (const QTextLayout::FormatRange& r : formats)
                marked += r.format.background().color() == TXHelpView::highlightColour();
            // At most one rather than exactly one, as a paragraph may not contain the letter.
            EXPECT_LE(marked, 1) << b.text().toStdString();
        }
        markupLeft = markupLeft || p->toPlainText().contains(QLatin1Char('<'));
    }
    EXPECT_FALSE(markupLeft);
}

TEST(HelpView, ButtonsCallTheirActions)
{
    int exported = 0, done = 0;
    // The first callback belongs to the export button, the second to the done button.
    TXHelpView view(QStringLiteral("start"), {[&] { ++exported; }, [&] { ++done; }});
    view.exportButton()->click();
    view.doneButton()->click();
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(done, 1);
}

// Every chapter row carries its symbol, drawn by our icon set in the list's colours, and the page
// shows it beside the title; one page after another leaves no earlier title behind.
TEST(HelpView, EveryChapterShowsItsSymbolInTheListAndOnThePage)
{
    TXHelpView view(QStringLiteral("start"), {});
    QListWidget* list = view.sidebar();
    ASSERT_EQ(list->count(), 50);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* row = list->item(i);
        SCOPED_TRACE(row->text().toStdString());
        const QIcon icon = row->icon();
        ASSERT_FALSE(icon.isNull());
        const QImage normal = icon.pixmap(QSize(16, 16), 2.0).toImage();
        int inked = 0;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x)
                inked += qAlpha(normal.pixel(x, y)) > 128;
        // At a ratio of 2 a full 16 x 16 icon has 32 * 32 = 1024 pixels, so more than 1024 / 25 =
        // 40 must be mostly opaque. That rules out an icon that exists but draws next to nothing.
        EXPECT_GT(inked, normal.width() * normal.height() / 25);
    }
    const QStringList ids = view.listed();
    for (const QString& id : ids) {
        view.select(id);
        // The search also finds hidden labels and ones waiting for deletion. With no event loop
        // running between pages, a count of one means the old page was really removed.
        const QList<QLabel*> symbols = view.findChildren<QLabel*>(QStringLiteral("chapterSymbol"));
        ASSERT_EQ(symbols.size(), 1) << id.toStdString();
        EXPECT_FALSE(symbols.front()->pixmap().isNull());
    }
    // A symbol our set lacks gives no icon rather than a blank one.
    EXPECT_TRUE(TXHelpView::chapterIcon(QStringLiteral("no.such.symbol"), list->palette()).isNull());
}

} // namespace tx
