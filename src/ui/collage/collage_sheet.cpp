/*
 * Builds the sheet's controls once and then keeps them current through refresh(), which reads the
 * layout id from the defaults store, the style from style_ and the clip plan from the editor
 * model, and pushes the result to the cards, preview, form and footer. Card clicks write the store
 * and form edits write style_; both then call refresh(), as do the model's signals and the clock.
 * closing_ is set once by makeCollage() or cancel() and ends all of this, so the close callback
 * runs at most once.
 */
#include "ui/collage/collage_sheet.h"

#include "editor/editor_model.h"
#include "editor/playhead_clock.h"
#include "platform/sys/defaults.h"
#include "tools/collage/apply_collage.h"
#include "ui/collage/collage_card.h"
#include "ui/collage/collage_style_form.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/sheet_parts.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tx {

namespace {

// The width the preview may take: 900 less twice 22, the gallery's 400 and a gap of 18 leaves 438.
// It has to follow the margins and spacing used in the constructor.
constexpr int previewColumn = CollageSheet::fixedSize.width() - 2 * 22 - CollageSheet::galleryWidth - 18;
constexpr int galleryColumns = 3; // 400 points hold three columns of at least 120

// A symbol from our icon set; the two footer signs are drawn here when the set lacks them.
QPixmap symbol(const QString& name, const QColor& color, int side)
{
    // Twice the pixels at a device ratio of 2, so the drawing below is in points: side 16 gives a
    // 32 by 32 pixel image.
    QPixmap pm(side * 2, side * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(1, 1, side - 2, side - 2);
    if (IconPainter::has(name)) {
        IconPainter::paint(p, box, name, color);
        return pm;
    }
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    QFont font;
    font.setPixelSize(int(side * 0.6));
    font.setBold(true);
    p.setFont(font);
    // The fallback knows this one name; any other name the set lacks gets the triangle.
    if (name == u"info.circle") {
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("i"));
    } else {
        QPainterPath tri;
        tri.moveTo(box.center().x(), box.top() + 1);
        tri.lineTo(box.right() - 1, box.bottom() - 1);
        tri.lineTo(box.left() + 1, box.bottom() - 1);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawText(box.adjusted(0, 2, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
    }
    return pm;
}

QLabel* plain(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Fixed to plain text, so that Qt does not detect markup in the string and render it as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

CollageSheet::CollageSheet(Setup setup, QWidget* parent)
    : QWidget(parent)
    , setup_(std::move(setup))
{
    // The look and the style come first because the child widgets below are built with the look
    // and the first refresh() reads the style.
    look_ = Look::named(
        defaults().string(SettingsHub::lookKey).value_or(QStringLiteral("studio")), setup_.themes);
    style_ = CollageStyle::saved(defaults());
    setFixedSize(fixedSize);
    setWindowTitle(title);
    auto* outer = sheetColumn(this, look_, 22);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, look_.text);
    setPalette(pal);

    // Header.
    auto* header = new QHBoxLayout;
    auto* grid = new QLabel(this);
    grid->setPixmap(symbol(QStringLiteral("square.grid.2x2"), look_.accent, 26));
    grid->setAccessibleName(QStringLiteral("square.grid.2x2"));
    header->addWidget(grid, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plain(title, TFonts::display(20, QFont::Bold), this));
    QLabel* introLabel = plain(intro, TFonts::body(12), this);
    introLabel->setWordWrap(true);
    QPalette soft = introLabel->palette();
    soft.setColor(QPalette::WindowText, look_.soft);
    introLabel->setPalette(soft);
    texts->addWidget(introLabel);
    header->addLayout(texts, 1);
    outer->addLayout(header);

    // Gallery and the preview column.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(Spacing::page);
    auto* scroll = new QScrollArea(this);
    scroll->setFixedSize(galleryWidth, 460);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHost = new QWidget;
    auto* cards = new QGridLayout(cardsHost);
    cards->setContentsMargins(Margins::ring);
    cards->setHorizontalSpacing(10);
    cards->setVerticalSpacing(10);
    const QList<CollageLayout>& all = CollageLayouts::all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto* card = new CollageCard(all[i], frameSize(), look_, cardsHost);
        // A copy for the click handler, which runs long after this loop has ended.
        const QString id = all[i].id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { pick(id); });
        cards->addWidget(card, int(i / galleryColumns), int(i % galleryColumns));
        cards_.append(card);
    }
    // The stretch goes to a row beyond the last card and takes the spare height, so the cards stay
    // together at the top. With 10 layouts the cards fill rows 0 to 3 and row 4 stretches.
    cards->setRowStretch(int(all.size() / galleryColumns) + 1, 1);
    scroll->setWidget(cardsHost);
    middle->addWidget(scroll, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(Spacing::section);
    preview_ = new CollagePreview(*setup_.model, setup_.thumbs, this);
    column->addWidget(preview_, 0, Qt::AlignLeft);
    form_ = new CollageStyleForm(setup_.chooseColor, look_, this);
    column->addWidget(form_);
    column->addStretch(1);
    middle->addLayout(column, 1);
    outer->addLayout(middle, 1);

    // Footer.
    icon_ = new QLabel(this);
    SheetFooter footer = sheetFooter(this, QString(), 11, QStringLiteral("Make Collage"), look_);
    summary_ = footer.hint;
    summary_->setTextFormat(Qt::PlainText);
    // The icon goes in first, so index 2 for the spacing is counted with the icon already in the
    // row.
    footer.row->insertWidget(0, icon_, 0, Qt::AlignVCenter);
    footer.row->insertSpacing(2, 12);
    cancel_ = footer.cancel;
    make_ = footer.confirm;
    outer->addLayout(footer.row);

    connect(cancel_, &QPushButton::clicked, this, &CollageSheet::cancel);
    connect(make_, &QPushButton::clicked, this, &CollageSheet::makeCollage);
    // The confirm key has to look at the button's state itself, since makeCollage() checks only
    // closing_ and not whether there is a plan.
    new SheetKeys(
        this, [this] { cancel(); },
        [this] {
            if (make_->isEnabled())
                makeCollage();
        });
    // refresh() passes the style straight back to the form. That does not loop, because the form's
    // setStyle() never emits changed().
    connect(form_, &CollageStyleForm::changed, this, [this](const CollageStyle& style) {
        style_ = style;
        refresh();
    });
    EditorModel* model = setup_.model;
    for (auto signal :
        {&EditorModel::documentChanged, &EditorModel::selectionChanged, &EditorModel::mediaChanged})
        connect(model, signal, this, &CollageSheet::refresh);
    // The clock, not playheadChanged: that one is sent before the time is stored.
    connect(&model->clock(), &PlayheadClock::tChanged, this, &CollageSheet::refresh);
    // Connected and built by now; this first call fills in everything that depends on the model,
    // which the constructor left empty.
    refresh();
}

Defaults& CollageSheet::defaults() const
{
    return setup_.defaults ? *setup_.defaults : Defaults::standard();
}

QString CollageSheet::layoutID() const
{
    return defaults().string(layoutKey).value_or(defaultLayout);
}

CollageLayout CollageSheet::layout() const
{
    // The style's corner takes part in resolving the layout, so a corner picked in the form
    // changes the boxes as well.
    return CollageLayouts::resolved(layoutID(), style_.pipCornerValue());
}

SizeD CollageSheet::frameSize() const
{
    return setup_.model->project().settings.renderSize();
}

std::optional<CollageEngine::Plan> CollageSheet::plan() const
{
    const EditorModel& m = *setup_.model;
    // The number of cells in the chosen layout tells the engine how many boxes there are to fill.
    // No plan means that Make Collage is disabled.
    return CollageEngine::plan(m.project(), m.playhead(), m.selection().clipID(), layout().cells.size());
}

double CollageSheet::maxGap() const
{
    const SizeD f = frameSize();
    // 8 percent of the shorter side: 86.4 pixels for a 1920 by 1080 frame. The form raises a limit
    // below 10 to 10.
    return 0.08 * std::min(f.width, f.height);
}

void CollageSheet::pick(const QString& id)
{
    // Stored before refreshing, because refresh() reads the chosen id back from the store.
    defaults().setString(layoutKey, id);
    refresh();
}

void CollageSheet::refresh()
{
    // makeCollage() changes the model while this sheet is still connected to it; the signals that
    // arrive then are ignored.
    if (closing_)
        return;
    const QString id = layoutID();
    const SizeD frame = frameSize();
    for (CollageCard* card : cards_) {
        card->setChosen(card->layout().id == id);
        card->setFrame(frame);
    }
    const CollageLayout chosen = layout();
    const std::optional<CollageEngine::Plan> planned = plan();
    // Without a plan the clip list is empty, so the preview still shows the layout, with grey
    // boxes.
    preview_->setContent(chosen, style_, planned ? planned->clipIDs : QList<QUuid>(), frame, previewColumn);
    form_->setStyle(style_, chosen.isPiP, maxGap());
    const bool has = planned.has_value();
    icon_->setPixmap(has ? symbol(QStringLiteral("info.circle"), look_.accent2, 16)
                         : symbol(QStringLiteral("exclamationmark.triangle"), QColor(255, 149, 0), 16));
    icon_->setAccessibleName(
        has ? QStringLiteral("info.circle") : QStringLiteral("exclamationmark.triangle"));
    summary_->setText(has ? planned->summary : noPlan);
    make_->setEnabled(has);
}

void CollageSheet::makeCollage()
{
    if (closing_)
        return;
    // Read afresh: the layout may have been picked, the style edited since the last refresh.
    const CollageStyle style = style_;
    const CollageLayout chosen = CollageLayouts::resolved(layoutID(), style.pipCornerValue());
    // Set before the project is changed and before the callback: refresh() then stays quiet, and a
    // close event caused by closing finds cancel() doing nothing. The sheet closes whatever
    // applyCollage() returns.
    closing_ = true;
    (void)applyCollage(*setup_.model, setup_.model->clock(), chosen, style, defaults());
    if (setup_.close)
        setup_.close();
}

void CollageSheet::cancel()
{
    if (closing_)
        return;
    // Set before the callback, which may itself lead to closeEvent() and so back here.
    closing_ = true;
    if (setup_.close)
        setup_.close();
}

void CollageSheet::closeEvent(QCloseEvent* event)
{
    // Does nothing when the sheet is already closing through one of its buttons; otherwise this is
    // what tells the presenter.
    cancel();
    QWidget::closeEvent(event);
}

} // namespace tx
