/*
 * Lays out the cover maker as a heading, three columns and a footer, and connects them to a
 * CoverMakerModel that the sheet owns. Buttons and tiles call the model, and its changed signal
 * runs sync(), which copies the model's state back into the widgets, the candidate tiles, the
 * preview and the design column. The first showEvent() places the window and starts the model;
 * closeSheet() or the destructor stops it. The tile and the preview well paint themselves and hold
 * only what sync() or their constructor gave them. The document and the playhead are used by
 * reference for as long as the sheet lives.
 */
#include "ui/cover/cover_maker_sheet.h"

#include "ui/kit/row_parts.h"

#include "editor/editor_document.h"
#include "editor/timecode.h"
#include "ui/kit/label2.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/screen_fit.h"
#include "ui/kit/sheet_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {
namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    // Plain format keeps characters such as "<b>" in a text from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Two or more checkable buttons of which one is on, side by side.
QWidget* segments(const QStringList& titles, QList<QPushButton*>* buttons, QWidget* owner)
{
    // The buttons are appended in the order of the titles, and callers use fixed indexes, so the
    // list passed in must be empty. The group is exclusive by default; it belongs to `owner`,
    // while the buttons belong to the returned row.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Margins::none);
    layout->setSpacing(Spacing::none);
    auto* group = new QButtonGroup(owner);
    for (const QString& t : titles) {
        auto* b = new QPushButton(t);
        b->setCheckable(true);
        group->addButton(b);
        layout->addWidget(b);
        buttons->append(b);
    }
    return row;
}

} // namespace

CoverMakerSheet::CoverMakerSheet(EditorDocument& model, const PlayheadClock& playhead, Services services,
    std::function<void()> close, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , playhead_(playhead)
    , close_(std::move(close))
    , look_(look)
{
    setObjectName(QStringLiteral("coverMakerSheet"));
    setWindowTitle(QStringLiteral("Cover Maker"));
    // The look's ground under the heading and labels drawn in its text colours, and its text for
    // every Qt label, button and field of the sheet.
    setAutoFillBackground(true);
    useLookPalette(this, look_);
    resize(preferredSize);
    // Made before the columns, which take the model by reference or read their first texts beside
    // it. As a child of the sheet it is deleted with it.
    cm_ = new CoverMakerModel(std::move(services.model), this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(Margins::sheet);
    root->setSpacing(Spacing::section);
    root->addLayout(header());
    root->addWidget(columns(std::move(services.design)), 1);
    root->addLayout(footer());

    // The key goes through the button's click(), which does nothing while the button is disabled,
    // so an export cannot be started this way while the model is busy.
    new SheetKeys(
        this, [this] { closeSheet(); }, [this] { exportAll_->click(); },
        [this] { return exportAll_->isEnabled(); });
    // Connected only once every part exists, because sync() uses the widget pointers without
    // checking them. The direct call then shows the model's first state.
    connect(cm_, &CoverMakerModel::changed, this, [this] { sync(); });
    sync();
}

QWidget* CoverMakerSheet::columns(CoverDesignColumn::Services design)
{
    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(Margins::none);
    columns->setSpacing(Spacing::column);
    columns->addWidget(pickColumn());
    columns->addWidget(previewColumn(), 1);
    design_ = new CoverDesignColumn(*cm_, look_, std::move(design));
    columns->addWidget(design_);
    // On a screen too small for the columns' least size they scroll between the heading and the
    // footer, whose keys stay in view.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("coverColumns"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body grow with the sheet, so scroll bars appear only when there is less room than
    // the columns' minimum.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    return scroll;
}

// Centres on the owner first and fits to the screen last, so that centring cannot push the frame
// back out of the available area.
QRect CoverMakerSheet::frameFor(const QRect& owner, const QRect& available, const QMargins& decoration)
{
    QRect frame(QPoint(0, 0), preferredSize);
    frame.moveCenter(owner.center());
    return ScreenFit::fitted(frame, decoration, available);
}

void CoverMakerSheet::fitTo(const QRect& available, const QMargins& decoration)
{
    // A sheet without a parent is centred on its own present geometry instead.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    setGeometry(frameFor(owner ? owner->geometry() : geometry(), available, decoration));
}

QHBoxLayout* CoverMakerSheet::header()
{
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("coverSymbol"));
    icon->setAccessibleName(QStringLiteral("photo.artframe"));
    icon->setPixmap(RowParts::symbol(QStringLiteral("photo.artframe"), look_.accent, 24).pixmap(24, 24));
    header->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->addWidget(plainLabel(QStringLiteral("Cover Maker"), TFonts::display(20, QFont::Bold), look_.text));
    auto* intro = plainLabel(
        QStringLiteral(
            "Make the picture people click on: pick one of the best frames (or your own photo), add "
            "a big title, then save it for YouTube, Shorts, TikTok, Reels, Instagram, Facebook and X."),
        TFonts::body(12), look_.soft);
    intro->setWordWrap(true);
    words->addWidget(intro);
    header->addLayout(words, 1);
    return header;
}

QWidget* CoverMakerSheet::pickColumn()
{
    auto* pick = new QWidget;
    pick->setFixedWidth(270);
    auto* pl = new QVBoxLayout(pick);
    pl->setContentsMargins(Margins::none);
    pl->setSpacing(Spacing::group);
    pl->addWidget(new Label2(QStringLiteral("1 \u00B7 Picture"), look_));
    // Timeline comes first and clip second; the connections below and sync() count on scope_[0]
    // and scope_[1] in that order.
    pl->addWidget(segments({CoverMakerModel::rawValue(CoverMakerModel::Scope::timeline),
                               CoverMakerModel::rawValue(CoverMakerModel::Scope::clip)},
        &scope_, this));
    connect(
        scope_[0], &QPushButton::clicked, this, [this] { cm_->setScope(CoverMakerModel::Scope::timeline); });
    connect(scope_[1], &QPushButton::clicked, this, [this] { cm_->setScope(CoverMakerModel::Scope::clip); });
    auto* scanRow = new QHBoxLayout;
    scan_ = new QPushButton(QStringLiteral("Find the Best Frames"));
    scan_->setObjectName(QStringLiteral("coverScan"));
    connect(scan_, &QPushButton::clicked, this, [this] { cm_->scan(model_); });
    scanRow->addWidget(scan_);
    progress_ = new QProgressBar;
    progress_->setFixedWidth(80);
    // The bar counts in whole numbers, so the model's fraction is shown in thousandths: 0.257
    // becomes 257.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    scanRow->addWidget(progress_);
    scanRow->addStretch(1);
    pl->addLayout(scanRow);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setSpacing(Spacing::group);
    // Keeps a few tiles together at the top instead of spreading their rows over the whole height.
    gridLayout_->setAlignment(Qt::AlignTop);
    scroll->setWidget(grid_);
    pl->addWidget(scroll, 1);
    auto* playhead
        = new QPushButton(RowParts::symbol(QStringLiteral("playhead.and.lineindicator"), look_.text, 13),
            QStringLiteral("Use the Frame at the Playhead"));
    playhead->setObjectName(QStringLiteral("coverPlayhead"));
    connect(playhead, &QPushButton::clicked, this, [this] { cm_->usePlayhead(model_, playhead_); });
    pl->addWidget(playhead);
    auto* photo = new QPushButton(
        RowParts::symbol(QStringLiteral("photo"), look_.text, 13), QStringLiteral("Use My Own Photo\u2026"));
    photo->setObjectName(QStringLiteral("coverPhoto"));
    connect(photo, &QPushButton::clicked, this, [this] { cm_->useOwnPhoto(); });
    pl->addWidget(photo);
    return pick;
}

QWidget* CoverMakerSheet::previewColumn()
{
    auto* preview = new QWidget;
    auto* vl = new QVBoxLayout(preview);
    vl->setContentsMargins(Margins::none);
    vl->setSpacing(Spacing::group);
    // The picker's caption above it rather than beside, so that the column is no wider than the
    // longest size's name and the three columns fit a 1024-point screen.
    auto* sizeRow = new QVBoxLayout;
    sizeRow->setSpacing(Spacing::tight);
    sizeRow->addWidget(plainLabel(QStringLiteral("Preview for"), TFonts::body(11), look_.text));
    size_ = new QComboBox;
    size_->setObjectName(QStringLiteral("coverPreviewSize"));
    // The size's id travels with the item, so the handler below reads it from there. sync()
    // selects by position in CoverSizes::all(), so the items must keep that order.
    for (const CoverSize& s : CoverSizes::all())
        size_->addItem(s.name, s.id);
    connect(size_, &QComboBox::activated, this,
        [this](int index) { cm_->setPreviewID(size_->itemData(index).toString()); });
    sizeRow->addWidget(size_);
    vl->addLayout(sizeRow);
    well_ = new CoverPreviewWell;
    vl->addWidget(well_, 1);
    auto* hint
        = plainLabel(QStringLiteral("Every size is laid out on its own, so the title always fits. Tall "
                                    "sizes keep the words clear of the buttons phones show at the bottom."),
            TFonts::body(10.5), look_.soft);
    hint->setWordWrap(true);
    vl->addWidget(hint);
    return preview;
}

QHBoxLayout* CoverMakerSheet::footer()
{
    auto* footer = new QHBoxLayout;
    spinner_ = new QProgressBar;
    // An empty range makes the bar an endless busy indicator, so no value is ever set on it;
    // sync() only shows or hides it.
    spinner_->setRange(0, 0);
    spinner_->setFixedSize(40, 10);
    spinner_->setTextVisible(false);
    footer->addWidget(spinner_);
    note_ = plainLabel(QString(), TFonts::body(11), look_.soft);
    note_->setObjectName(QStringLiteral("coverNote"));
    note_->setWordWrap(true);
    // Room for two lines: with a line spacing of 14 that is 30. A longer note is cut off rather
    // than pushing the footer up.
    note_->setMaximumHeight(2 * note_->fontMetrics().lineSpacing() + 2);
    footer->addWidget(note_, 1);
    // format_[0] is PNG and format_[1] is JPG, the order that the connections and sync() use.
    auto* format = segments({QStringLiteral("PNG"), QStringLiteral("JPG")}, &format_, this);
    format->setFixedWidth(110);
    connect(format_[0], &QPushButton::clicked, this, [this] { cm_->setJpeg(false); });
    connect(format_[1], &QPushButton::clicked, this, [this] { cm_->setJpeg(true); });
    footer->addWidget(format);
    auto* closeButton = new QPushButton(QStringLiteral("Close"));
    closeButton->setObjectName(QStringLiteral("coverClose"));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeSheet(); });
    footer->addWidget(closeButton);
    saveOne_ = new QPushButton(QStringLiteral("Save This Size\u2026"));
    saveOne_->setObjectName(QStringLiteral("coverSaveOne"));
    connect(saveOne_, &QPushButton::clicked, this, [this] { cm_->exportCurrent(model_); });
    footer->addWidget(saveOne_);
    exportAll_ = new QPushButton(QStringLiteral("Export All Sizes\u2026"));
    exportAll_->setObjectName(QStringLiteral("coverExportAll"));
    exportAll_->setDefault(true);
    connect(exportAll_, &QPushButton::clicked, this, [this] { cm_->exportAll(model_); });
    footer->addWidget(exportAll_);
    return footer;
}

// The model is a child object, and children are deleted only after this body has run, so it can
// still be called here. After closeSheet() it has been stopped already and is left alone.
CoverMakerSheet::~CoverMakerSheet()
{
    // However the sheet goes away, its scan and pending preview end with it.
    if (!stopped_)
        cm_->stop();
}

void CoverMakerSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, but the model must start, and the
    // window be placed, only once. The flag is set before either, so a further event during that
    // work does nothing.
    if (started_)
        return;
    started_ = true;
    // Placed before the window is mapped, on the screen of the window it belongs to, with a frame
    // as large as any window manager draws; fitted again with the frame it drew once it has.
    if (isWindow() && ScreenFit::framesWindows()) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect area
            = ScreenFit::areaFor(owner ? owner->geometry() : geometry(), ScreenFit::availableAreas());
        fitTo(area, ScreenFit::decoration(this));
        ScreenFit::whenFramed(this, [this, area](const QMargins& frame) { fitTo(area, frame); });
    }
    cm_->start(model_);
}

// The callback comes last because it may take the sheet down, and nothing here touches a member
// after it. stopped_ is set before it so that the destructor does not stop the model a second
// time.
void CoverMakerSheet::closeSheet()
{
    cm_->stop();
    stopped_ = true;
    if (close_)
        close_();
}

// sync() runs on every change of the model, scan progress included, so tiles are rebuilt only when
// the ids or their order differ. Otherwise a tile could vanish between the press and the release
// of the mouse. A candidate that changes but keeps its id therefore keeps its old tile.
void CoverMakerSheet::rebuildTiles()
{
    QList<QUuid> ids;
    for (const CoverCandidate& c : cm_->candidates())
        ids.append(c.id);
    if (ids == shownCandidates_)
        return;
    shownCandidates_ = ids;
    // Deferred, because choosing a candidate can lead here from inside the tile's own mouse
    // handler.
    for (CandidateTile* t : tiles_)
        t->deleteLater();
    tiles_.clear();
    int i = 0;
    for (const CoverCandidate& c : cm_->candidates()) {
        auto* tile = new CandidateTile(c, look_, grid_);
        // Captures a copy of the candidate, so the click still works after the model's list has
        // changed.
        connect(tile, &CandidateTile::picked, this, [this, c] { cm_->choose(c); });
        // Two tiles to a row: the fifth, i = 4, goes to row 2, column 0.
        gridLayout_->addWidget(tile, i / 2, i % 2);
        tiles_.append(tile);
        ++i;
    }
}

// Reads everything from the model and decides nothing itself. setChecked() does not emit clicked,
// so setting the scope and format buttons does not call back into the model.
void CoverMakerSheet::sync()
{
    scope_[0]->setChecked(cm_->scope() == CoverMakerModel::Scope::timeline);
    scope_[1]->setChecked(cm_->scope() == CoverMakerModel::Scope::clip);
    scan_->setText(
        cm_->scanning() ? QStringLiteral("Looking\u2026") : QStringLiteral("Find the Best Frames"));
    scan_->setEnabled(!cm_->scanning());
    progress_->setVisible(cm_->scanning());
    progress_->setValue(int(cm_->progress() * 1000));
    rebuildTiles();
    // Has to follow rebuildTiles(), so that tiles made just now are marked too. With nothing
    // chosen, every mark is cleared.
    for (CandidateTile* t : tiles_)
        t->setChosen(cm_->chosen() && *cm_->chosen() == t->candidate().id);
    const CoverSize& size = CoverSizes::byID(cm_->previewID());
    {
        const QSignalBlocker block(size_);
        size_->setCurrentIndex(int(CoverSizes::all().indexOf(size)));
    }
    // Only the proportions of the size matter to the well, which scales them to its own room.
    well_->setPicture(cm_->preview(), QSize(size.width, size.height));
    design_->sync();
    spinner_->setVisible(cm_->busy());
    note_->setText(cm_->note());
    format_[0]->setChecked(!cm_->jpeg());
    format_[1]->setChecked(cm_->jpeg());
    // Both ways of saving are off while the model is busy, so a second export cannot be started
    // from here during the first.
    saveOne_->setEnabled(!cm_->busy());
    exportAll_->setEnabled(!cm_->busy());
}

CandidateTile::CandidateTile(const CoverCandidate& candidate, const Look& look, QWidget* parent)
    : QWidget(parent)
    , candidate_(candidate)
    , look_(look)
{
    setObjectName(QStringLiteral("coverCandidate"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Frame at ") + Timecode::string(candidate_.time, 30));
}

QString CandidateTile::caption() const
{
    // Tiles count frames at 30 a second whatever the project's rate.
    return candidate_.notes.isEmpty() ? Timecode::string(candidate_.time, 30) : candidate_.notes;
}

void CandidateTile::setChosen(bool chosen)
{
    // sync() calls this for each tile on every change, so only a real change costs a repaint.
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    update();
}

// Two tiles of 125 take 250 of the picture column's 270, which leaves 20 for the spacing and a
// scroll bar.
QSize CandidateTile::sizeHint() const
{
    return QSize(125, 96);
}

void CandidateTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the outline of a chosen tile: its pen is 2 wide and centred
    // on the path, so 1 falls outside it.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath box;
    box.addRoundedRect(r, 6, 6);
    QColor fill = chosen_ ? look_.accent : QColor(0, 0, 0);
    fill.setAlphaF(chosen_ ? 0.25f : 0.2f);
    p.fillPath(box, fill);
    const QFont font = TFonts::body(9, QFont::Bold);
    const double captionHeight = QFontMetricsF(font).height();
    // Keeps the caption's strip free below the picture. In a 125 by 96 tile with a caption 12
    // high, the box is 123 by 94 from (1, 1), and this area is 115 by 71 from (5, 5). It ends at
    // 76, and the caption starts at 79.
    const QRectF area = r.adjusted(4, 4, -4, -4 - captionHeight - 3);
    if (!candidate_.image.isNull()) {
        // The whole frame is shown, never cropped: a 1920 by 1080 image in an area of 115 by 71
        // becomes 115 wide and about 65 high, centred with bands above and below.
        const QSizeF fitted = QSizeF(candidate_.image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, 4, 4);
        p.save();
        p.setClipPath(clip);
        p.drawImage(target, candidate_.image);
        // Drops the clip, which would otherwise cut away the caption and the outline drawn next.
        p.restore();
    }
    p.setFont(font);
    p.setPen(look_.soft);
    const QRectF text(r.left() + 4, r.bottom() - 4 - captionHeight, r.width() - 8, captionHeight);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(caption(), Qt::ElideRight, text.width()));
    if (chosen_) {
        p.setPen(QPen(look_.accent, 2));
        p.drawPath(box);
    }
}

// Picks on release and only inside the tile, so dragging off before letting go cancels. A rebuild
// caused by the signal deletes tiles later, not at once, so the call to the base class still has a
// live object.
void CandidateTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        emit picked();
    QWidget::mouseReleaseEvent(event);
}

CoverPreviewWell::CoverPreviewWell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coverPreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CoverPreviewWell::setPicture(const QImage& image, QSize aspect)
{
    // Equal cache keys mean the same image contents, which spares comparing pixels. The shape is
    // tested as well, because it can change while the old picture is still in place.
    if (image.cacheKey() == image_.cacheKey() && aspect == aspect_)
        return;
    image_ = image;
    aspect_ = aspect;
    update();
}

// Fits the shape into the widget less a margin of 8 on each side, then centres it. In a well of
// 500 by 400, a 1280 by 720 size gets 484 by 272.25 at (8, 63.875), and a 1080 by 1920 size gets
// 216 by 384 at (142, 8).
QRectF CoverPreviewWell::pictureRect() const
{
    const QSizeF fitted = QSizeF(aspect_).scaled(QSizeF(size()) - QSizeF(16, 16), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CoverPreviewWell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip rounds the corners of both the ground and anything drawn on it.
    p.setClipPath(well);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.35f));
    // Until a first picture arrives there is only an ellipsis on the dark ground.
    if (image_.isNull()) {
        p.setPen(QColor(255, 255, 255, 140));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2026"));
        return;
    }
    // The previous picture stays, in the new shape, until the new one is rendered.
    p.drawImage(pictureRect(), image_);
}

} // namespace tx
