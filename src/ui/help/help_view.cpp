/*
 * Keeps two pieces of state, the selected chapter id and the search text, and redraws the sidebar
 * and the page from TXManual when either changes. Typing in the search field and picking another
 * row both end in rebuildList() followed by rebuildPage(), which throw away the old rows and page
 * widgets and make new ones. The list's own signals are ignored while it is being refilled. Each
 * page rebuild also records the title, headings, chip labels and paragraph views, and the
 * accessors hand these out until the next rebuild.
 */
#include "ui/help/help_view.h"

#include "ui/help/manual/tx_manual.h"
#include "ui/kit/icon_painter.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tx {

namespace {

QLabel* plain(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel* chip(const TXManual::Tag& tag, QWidget* parent)
{
    QFont f = TFonts::body(9.5, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    auto* label = new QLabel(tag.label, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(f);
    // HexRgb writes the colour as #rrggbb, a form the style sheet accepts; an alpha value would be
    // dropped.
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background-color: %1; border-radius: 8px; "
                                        "padding: 2px 7px; }")
                             .arg(Look::c(tag.color).name(QColor::HexRgb)));
    // Keeps the chip at the size of its label when the heading row has room to spare.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The paragraphs of one section: plain text blocks, selectable, with the match formats applied.
QTextEdit* paragraphView(const QStringList& paragraphs, const QString& search, QWidget* parent)
{
    auto* view = new QTextEdit(parent);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    // The view is made as tall as its text below, so scrolling is left to the page around it.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFont(TFonts::body(14));
    view->viewport()->setAutoFillBackground(false);
    QTextDocument* doc = view->document();
    QTextCursor cursor(doc);
    QTextBlockFormat spaced;
    spaced.setBottomMargin(8);
    for (int i = 0; i < paragraphs.size(); ++i) {
        // A new document already holds one empty block. The first paragraph takes that block over;
        // inserting one for it would leave a blank line on top.
        if (i > 0)
            cursor.insertBlock(spaced);
        else
            cursor.setBlockFormat(spaced);
        // Match offsets count from the start of their paragraph, so they are shifted by its place
        // in the document. After a first paragraph of 10 characters the second starts at 11, as
        // the block break takes one position; a match at 4 of length 3 is then selected from 15 to
        // 18.
        const int start = cursor.position();
        cursor.insertText(paragraphs[i]);
        for (const QTextLayout::FormatRange& r : TXHelpView::highlight(paragraphs[i], search)) {
            // A second cursor makes the selection, so the inserting cursor stays at the end of the
            // text.
            QTextCursor mark(doc);
            mark.setPosition(start + r.start);
            mark.setPosition(start + r.start + r.length, QTextCursor::KeepAnchor);
            mark.mergeCharFormat(r.format);
        }
    }
    // As tall as its text at the page width.
    auto fit = [view] {
        // The height depends on how the text wraps, so the width is set first. int() cuts off a
        // fraction and the 4 more than makes up for it: 101.6 becomes 105.
        view->document()->setTextWidth(view->viewport()->width());
        view->setFixedHeight(int(view->document()->size().height()) + 4);
    };
    // The viewport has no final width yet when the view is built. Rewrapping at a new width
    // changes the document's size, and this signal then corrects the height set by the first
    // fit().
    QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, view, fit);
    fit();
    return view;
}

// Empties a layout, deleting its widgets and those of the rows inside it.
void clear(QLayout* layout)
{
    // takeAt() hands the item over to the caller, so both the item and its widget have to be
    // deleted here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clear(inner);
        // Null for stretches and nested rows, where the delete does nothing. For a nested row,
        // deleting the item deletes the inner layout itself, which is why it is emptied first.
        delete item->widget();
        delete item;
    }
}

// A chapter's symbol `side` points square in `ink`, drawn sharp at twice the density.
QPixmap symbolPixmap(const QString& name, const QColor& ink, double side)
{
    // A side of 16 gives 32 by 32 pixels. With the ratio set before the painter starts, drawing
    // coordinates stay in points. The fill is needed because a new pixmap's contents are
    // undefined.
    QPixmap pixmap(int(side * 2), int(side * 2));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    IconPainter::paint(p, QRectF(0, 0, side, side), name, ink);
    return pixmap;
}

} // namespace

QIcon TXHelpView::chapterIcon(const QString& name, const QPalette& palette)
{
    if (!IconPainter::has(name))
        return {};
    constexpr double side = 16; // points, the list's icon size
    QIcon icon;
    icon.addPixmap(symbolPixmap(name, palette.color(QPalette::Text), side), QIcon::Normal);
    icon.addPixmap(symbolPixmap(name, palette.color(QPalette::HighlightedText), side), QIcon::Selected);
    return icon;
}

QColor TXHelpView::highlightColour()
{
    QColor c(Qt::yellow);
    c.setAlphaF(0.35f);
    return c;
}

QList<QTextLayout::FormatRange> TXHelpView::highlight(const QString& paragraph, const QString& search)
{
    const auto match = TXManual::firstMatch(paragraph, search);
    if (!match)
        return {};
    // The match is a pair of start and length, counted within this paragraph; paragraphView()
    // moves it to document positions.
    QTextLayout::FormatRange r;
    r.start = match->first;
    r.length = match->second;
    r.format.setBackground(highlightColour());
    return {r};
}

TXHelpView::TXHelpView(const QString& selected, Actions actions, QWidget* parent)
    : QWidget(parent)
    , selected_(selected)
    , actions_(std::move(actions))
{
    setMinimumSize(minimumWidth, minimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(Margins::toolbar);
    toolbar->addStretch();
    export_ = new QPushButton(QStringLiteral("Export as Web Page"), this);
    export_->setToolTip(QStringLiteral("Save the whole manual as one web page"));
    toolbar->addWidget(export_);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setDefault(true);
    toolbar->addWidget(done_);
    column->addLayout(toolbar);
    // Either action may be left empty, and calling an empty std::function throws.
    connect(export_, &QPushButton::clicked, this, [this] {
        if (actions_.exportWebPage)
            actions_.exportWebPage();
    });
    connect(done_, &QPushButton::clicked, this, [this] {
        if (actions_.done)
            actions_.done();
    });

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* side = new QWidget(split);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(Margins::sidebar);
    field_ = new QLineEdit(side);
    field_->setPlaceholderText(QStringLiteral("Search help"));
    field_->setClearButtonEnabled(true);
    sideColumn->addWidget(field_);
    list_ = new QListWidget(side);
    sideColumn->addWidget(list_);
    side->setMinimumWidth(220);
    split->addWidget(side);

    auto* scroll = new QScrollArea(split);
    scroll->setWidgetResizable(true);
    // A bar that came and went would change the page's width and make the paragraphs wrap again.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page_ = new QWidget(scroll);
    page_->setMaximumWidth(760 + 52);
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(Margins::page);
    pageLayout_->setSpacing(Spacing::page);
    scroll->setWidget(page_);
    split->addWidget(scroll);
    // 250 for the sidebar and 940 - 250 = 690 for the page. Only the page has a stretch factor, so
    // it takes the extra width when the window grows.
    split->setSizes({250, minimumWidth - 250});
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_ = text;
        rebuildList();
        rebuildPage();
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Clearing the selection keeps the chapter on the page.
        if (rebuilding_ || !item)
            return;
        // The id is copied out of the item before select() runs, because rebuildList() deletes the
        // item.
        select(item->data(Qt::UserRole).toString());
    });
    rebuildList();
    rebuildPage();
}

void TXHelpView::select(const QString& id)
{
    if (id == selected_)
        return;
    selected_ = id;
    rebuildList();
    rebuildPage();
}

void TXHelpView::setSearch(const QString& text)
{
    // Goes through the field, whose textChanged handler stores the text and rebuilds; setting the
    // text it already holds does nothing.
    field_->setText(text);
}

QStringList TXHelpView::listed() const
{
    QStringList ids;
    for (int i = 0; i < list_->count(); ++i)
        ids.append(list_->item(i)->data(Qt::UserRole).toString());
    return ids;
}

void TXHelpView::rebuildList()
{
    // Refilling the list and setting its current row can emit currentItemChanged, which must not
    // be taken for the user's choice. If the search leaves out the selected chapter, no row is
    // made current and the page keeps showing it.
    rebuilding_ = true;
    list_->clear();
    for (const TXChapter& c : TXManual::list(search_)) {
        auto* item = new QListWidgetItem(chapterIcon(c.icon, list_->palette()), c.title, list_);
        item->setData(Qt::UserRole, c.id);
        item->setToolTip(c.title);
        if (c.id == selected_)
            list_->setCurrentItem(item);
    }
    rebuilding_ = false;
}

void TXHelpView::rebuildPage()
{
    // Deletes the paragraph views, so pointers taken from paragraphViews() are invalid after a
    // select() or search change that rebuilds the page.
    clear(pageLayout_);
    title_.clear();
    headings_.clear();
    chips_.clear();
    paragraphs_.clear();
    const std::optional<TXChapter> chapter = TXManual::chapter(selected_);
    if (!chapter) {
        pageLayout_->addStretch();
        return;
    }
    title_ = chapter->title;
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Spacing::wide);
    if (IconPainter::has(chapter->icon)) {
        auto* symbol = new QLabel(page_);
        symbol->setObjectName(QStringLiteral("chapterSymbol"));
        symbol->setAccessibleName(chapter->icon);
        symbol->setPixmap(symbolPixmap(chapter->icon, page_->palette().color(QPalette::WindowText), 22));
        titleRow->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    titleRow->addWidget(plain(chapter->title, TFonts::display(22, QFont::Bold), page_), 1, Qt::AlignVCenter);
    pageLayout_->addLayout(titleRow);
    for (const TXSection& s : chapter->sections) {
        auto* block = new QWidget(page_);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(Margins::none);
        column->setSpacing(Spacing::group);
        auto* row = new QHBoxLayout;
        row->setSpacing(Spacing::group);
        const TXManual::Split parts = TXManual::split(s.heading);
        if (parts.tag) {
            row->addWidget(chip(*parts.tag, block), 0, Qt::AlignVCenter);
            chips_.append(parts.tag->label);
        }
        row->addWidget(plain(parts.text, TFonts::body(16, QFont::Black), block), 1, Qt::AlignVCenter);
        headings_.append(parts.text);
        column->addLayout(row);
        QTextEdit* paragraphs = paragraphView(s.paragraphs, search_, block);
        paragraphs_.append(paragraphs);
        column->addWidget(paragraphs);
        pageLayout_->addWidget(block);
    }
    // Takes up the spare height, so a short chapter stays at the top and its sections are not
    // spread out.
    pageLayout_->addStretch();
}

QString TXHelpView::pageTitle() const
{
    return title_;
}

QStringList TXHelpView::pageHeadings() const
{
    return headings_;
}

QStringList TXHelpView::pageChips() const
{
    return chips_;
}

} // namespace tx
