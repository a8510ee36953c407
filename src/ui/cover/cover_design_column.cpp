/*
 * Builds the form that edits a cover's design and keeps it matching the model. A control's signal
 * goes to edit(), which hands the model a changed copy of its design, and sync() carries the
 * model's values back into the controls. The group builders store widget pointers that sync() uses
 * unchecked, so the constructor calls it only after all of them have run. Since sync() writes to
 * the same controls, it blocks those signals that would otherwise be taken for edits by the user.
 * Buttons and picker entries are matched to their tables by index, so both must keep one order.
 */
#include "ui/cover/cover_design_column.h"

#include "tools/cover/cover_maker_model.h"
#include "ui/kit/label2.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tx {
namespace {

// Every slider caption of the column, for one caption width that lines all its rows up.
const QStringList coverCaptions {QStringLiteral("Size"), QStringLiteral("Darken"),
    QStringLiteral("Shade behind words"), QStringLiteral("Dark corners"), QStringLiteral("Color pop"),
    QStringLiteral("Frame"), QStringLiteral("Sticker size")};

QColor toColor(const RGBA& c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// An invalid colour becomes opaque white, so the design receives four usable components whatever
// the well reports.
RGBA toRGBA(const QColor& c)
{
    if (!c.isValid())
        return {1, 1, 1, 1};
    const QColor s = c.toRgb();
    return {s.redF(), s.greenF(), s.blueF(), s.alphaF()};
}

// Only the last suffix is cut: "logo.v2.png" is shown as "logo.v2". A URL that is not a local file
// has an empty local path and so an empty caption.
QString caption(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).completeBaseName();
}

// Shows a stored value held to the row's range (a value that is no number: the low end).
void setSlider(ValueRow* row, double value)
{
    // The finite test has to come first: comparisons with NaN are false, so std::clamp would hand
    // NaN straight back. On a row from 0.5 to 1.5 a stored 2.0 is shown as 1.5, and NaN as 0.5.
    const SliderTrack* track = row->slider();
    row->setValue(std::isfinite(value) ? std::clamp(value, track->lo(), track->hi()) : track->lo());
}

} // namespace

CoverDesignColumn::CoverDesignColumn(
    CoverMakerModel& cm, const Look& look, Services services, QWidget* parent)
    : QWidget(parent)
    , cm_(cm)
    , look_(look)
    , services_(std::move(services))
{
    // The folder is listed once per sheet, not on every update.
    if (services_.stickers)
        stickerFiles_ = services_.stickers();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::group);
    column->addWidget(new Label2(QStringLiteral("2 \u00B7 Template"), look_));
    column->addLayout(templateChips());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(Margins::none);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    sections->addWidget(wordsGroup());
    sections->addWidget(pictureGroup());
    sections->addWidget(extrasGroup());
    sections->addStretch(1);
    // Fills the controls from the model before the width is measured below.
    sync();
    // As wide as its widest row needs beside the scroll bar, so that nothing is cut off and the
    // form never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A form that needs 310 beside a scroll bar of 14 asks for 324, which beats the least width of
    // 300. The template chips lie outside the scroll area, so they count through the column
    // layout's own minimum.
    const int rows = form->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width();
    setFixedWidth(std::max({leastWidth, rows, column->minimumSize().width()}));
}

QGridLayout* CoverDesignColumn::templateChips()
{
    auto* chips = new QGridLayout;
    chips->setSpacing(Spacing::row);
    int i = 0;
    for (const CoverTemplate& t : CoverTemplates::all()) {
        auto* chip = new QPushButton(t.name);
        chip->setObjectName(QStringLiteral("coverTemplate.") + t.id);
        chip->setToolTip(t.blurb);
        chip->setFont(TFonts::body(10.5, QFont::Black));
        chip->setCheckable(true);
        chip->setFlat(true);
        // Captures the template by value, so the click does not depend on the loop's reference.
        connect(chip, &QPushButton::clicked, this, [this, t] { cm_.applyTemplate(t); });
        // Three chips to a row: the fifth one, i = 4, lands in row 1, column 1.
        chips->addWidget(chip, i / 3, i % 3);
        // Appended in the order of CoverTemplates::all(), which sync() relies on to compare chip i
        // with template i.
        chips_.append(chip);
        ++i;
    }
    return chips;
}

QGroupBox* CoverDesignColumn::wordsGroup()
{
    auto* words = new QGroupBox(QStringLiteral("Words"));
    auto* wl = new QFormLayout(words);
    title_ = new QPlainTextEdit;
    title_->setObjectName(QStringLiteral("coverTitle"));
    title_->setTabChangesFocus(true);
    // The title box grows from one line of text to three. With a line spacing of 16 it is held
    // between 28 and 60 high; longer titles scroll inside it.
    const int line = title_->fontMetrics().lineSpacing();
    title_->setMinimumHeight(line + 12);
    title_->setMaximumHeight(3 * line + 12);
    // textChanged is also emitted when the program sets the text, so sync() has to block this
    // box's signals while it writes the title.
    connect(title_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = title_->toPlainText();
        edit([text](CoverDesign& d) { d.title = text; });
    });
    wl->addRow(QStringLiteral("Title"), title_);
    subtitle_ = new QLineEdit;
    subtitle_->setObjectName(QStringLiteral("coverSubtitle"));
    // textEdited, unlike textChanged, is emitted only for typing by the user.
    connect(subtitle_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit([text](CoverDesign& d) { d.subtitle = text; }); });
    wl->addRow(QStringLiteral("Second line (optional)"), subtitle_);
    style_ = new QComboBox;
    // Items are added in the order of allCases, so the index that activated reports picks the same
    // style from that list, and sync() can turn a style back into an index.
    for (CoverTitleStyle s : CoverTitleStyles::allCases)
        style_->addItem(CoverTitleStyles::name(s), CoverTitleStyles::rawValue(s));
    connect(style_, &QComboBox::activated, this, [this](int index) {
        const CoverTitleStyle s = CoverTitleStyles::allCases.value(index);
        edit([s](CoverDesign& d) { d.style = s; });
    });
    wl->addRow(QStringLiteral("Style"), style_);
    auto* position = new QWidget;
    auto* pl = new QHBoxLayout(position);
    pl->setContentsMargins(Margins::none);
    pl->setSpacing(Spacing::none);
    // A button group is exclusive by default: checking one position unchecks the others, and
    // clicking the checked one leaves it on.
    auto* group = new QButtonGroup(position);
    for (CoverPlacement p : CoverPlacements::allCases) {
        auto* b = new QPushButton(CoverPlacements::rawValue(p));
        b->setCheckable(true);
        group->addButton(b);
        connect(
            b, &QPushButton::clicked, this, [this, p] { edit([p](CoverDesign& d) { d.placement = p; }); });
        pl->addWidget(b);
        placement_.append(b);
    }
    wl->addRow(QStringLiteral("Position"), position);
    size_ = row(QStringLiteral("Size"), 0.5, 1.5, QStringLiteral("%.2f\u00D7"),
        [](CoverDesign& d, double v) { d.textSize = v; });
    wl->addRow(size_);
    caps_ = new QCheckBox(QStringLiteral("ALL CAPITALS"));
    // toggled also follows a setChecked() from code, hence the blocker around this box in sync().
    connect(caps_, &QCheckBox::toggled, this,
        [this](bool on) { edit([on](CoverDesign& d) { d.uppercase = on; }); });
    wl->addRow(caps_);
    // White here and yellow below only stand in until sync() sets the design's colours.
    titleColor_ = new ColorWell(Qt::white, services_.chooseColor, look_);
    connect(titleColor_, &ColorWell::picked, this,
        [this](const QColor& c) { edit([c](CoverDesign& d) { d.titleColor = toRGBA(c); }); });
    wl->addRow(QStringLiteral("Title color"), titleColor_);
    accent_ = new ColorWell(Qt::yellow, services_.chooseColor, look_);
    connect(accent_, &ColorWell::picked, this,
        [this](const QColor& c) { edit([c](CoverDesign& d) { d.accent = toRGBA(c); }); });
    wl->addRow(QStringLiteral("Accent color"), accent_);
    return words;
}

QGroupBox* CoverDesignColumn::pictureGroup()
{
    auto* picture = new QGroupBox(QStringLiteral("Picture"));
    auto* rows = new QFormLayout(picture);
    // Each entry ties a field of the design to the member that holds its row, both as pointers to
    // members. One loop can then build the row, bind it to its field and store it where sync()
    // looks for it. A new slider needs an entry here, a line in sync() and its caption in
    // coverCaptions.
    const struct {
        const char* label;
        double low, high;
        double CoverDesign::*field;
        ValueRow* CoverDesignColumn::*row;
    } table[] = {
        {"Darken", 0, 0.8, &CoverDesign::darken, &CoverDesignColumn::darken_},
        {"Shade behind words", 0, 1, &CoverDesign::shade, &CoverDesignColumn::shade_},
        {"Dark corners", 0, 1, &CoverDesign::vignette, &CoverDesignColumn::vignette_},
        {"Color pop", 0, 1, &CoverDesign::pop, &CoverDesignColumn::pop_},
    };
    for (const auto& r : table) {
        this->*r.row = row(QString::fromUtf8(r.label), r.low, r.high, QStringLiteral("%.2f"),
            [field = r.field](CoverDesign& d, double v) { d.*field = v; });
        rows->addRow(this->*r.row);
    }
    return picture;
}

QGroupBox* CoverDesignColumn::extrasGroup()
{
    // Doubled: a group box title reads a single "&" as the mark of a mnemonic.
    auto* extras = new QGroupBox(QStringLiteral("Frame && sticker"));
    auto* el = new QFormLayout(extras);
    frame_ = row(QStringLiteral("Frame"), 0, 0.05, QStringLiteral("%.3f"),
        [](CoverDesign& d, double v) { d.frame = v; });
    frame_->setObjectName(QStringLiteral("coverFrame"));
    el->addRow(frame_);
    frameColor_ = new ColorWell(Qt::white, services_.chooseColor, look_);
    connect(frameColor_, &ColorWell::picked, this,
        [this](const QColor& c) { edit([c](CoverDesign& d) { d.frameColor = toRGBA(c); }); });
    // Any widget of a form row can stand for the whole row in setRowVisible(), so the colour well
    // itself is the handle by which sync() hides the row with its label.
    frameColorRow_ = frameColor_;
    el->addRow(QStringLiteral("Frame color"), frameColor_);
    sticker_ = new QComboBox;
    sticker_->setObjectName(QStringLiteral("coverSticker"));
    // A long file name is shortened in the box rather than widening the column.
    sticker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sticker_->setMinimumContentsLength(14);
    // The index is looked up in entries_, the list sync() last filled the box from, and not in a
    // fresh stickerEntries().
    connect(sticker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= entries_.size())
            return;
        // Copied out first, since a sync() set off by the edit replaces entries_. "None" carries
        // no file, so choosing it removes the sticker.
        const std::optional<QUrl> file = entries_[index].second;
        edit([file](CoverDesign& d) { d.sticker = file; });
    });
    el->addRow(QStringLiteral("Sticker or logo"), sticker_);
    auto* choose = new QPushButton(QStringLiteral("Choose a Sticker or Logo File\u2026"));
    connect(choose, &QPushButton::clicked, this, [this] {
        if (!services_.chooseSticker)
            return;
        const std::optional<QUrl> file = services_.chooseSticker(
            QStringLiteral("Choose a logo or sticker (a PNG with a see-through background looks best)"));
        // Cancelling leaves the design as it was. A file from outside the stickers folder still
        // shows up in the picker, because stickerEntries() adds the design's own file.
        if (file && !file->isEmpty())
            edit([f = *file](CoverDesign& d) { d.sticker = f; });
    });
    el->addRow(choose);
    corner_ = new QComboBox;
    for (LogoCorner c : LogoCorners::allCases)
        corner_->addItem(LogoCorners::rawValue(c));
    connect(corner_, &QComboBox::activated, this, [this](int index) {
        const LogoCorner c = LogoCorners::allCases.value(index);
        edit([c](CoverDesign& d) { d.stickerCorner = c; });
    });
    cornerRow_ = corner_;
    el->addRow(QStringLiteral("Corner"), corner_);
    stickerSize_ = row(QStringLiteral("Sticker size"), 0.08, 0.45, QStringLiteral("%.2f"),
        [](CoverDesign& d, double v) { d.stickerSize = v; });
    stickerSizeRow_ = stickerSize_;
    el->addRow(stickerSize_);
    return extras;
}

// Wraps `set` in edit(), so a row's callback only has to say which field takes the value. `set` is
// captured by value because the row outlives the call. The caption width is worked out from all
// the captions together, which lines up rows that sit in different group boxes.
ValueRow* CoverDesignColumn::row(const QString& caption, double low, double high, const QString& format,
    const std::function<void(CoverDesign&, double)>& set)
{
    auto* r = new ValueRow(
        caption, low, low, high, look_,
        [this, set](double value) { edit([set, value](CoverDesign& d) { set(d, value); }); }, format,
        RowParts::readoutWidth, RowParts::captionWidthFor(coverCaptions));
    r->setReadoutInk(&Look::text, look_);
    return r;
}

// The design is read at the moment of the edit, not when the control was built, so changing one
// field cannot bring back old values of the others.
void CoverDesignColumn::edit(const std::function<void(CoverDesign&)>& change)
{
    CoverDesign d = cm_.design();
    change(d);
    cm_.setDesign(d);
}

// With a.png, notes.txt and B.JPG in the folder and a design that uses logo.png from elsewhere,
// the result is None, a, B, logo. Suffixes are compared in lower case, so B.JPG counts as usable.
// "None" is always first, and sync() falls back to that index.
QList<std::pair<QString, std::optional<QUrl>>> CoverDesignColumn::stickerEntries() const
{
    static const QStringList usable {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"), QStringLiteral("tif"),
        QStringLiteral("tiff")};
    QList<std::pair<QString, std::optional<QUrl>>> out {{QStringLiteral("None"), std::nullopt}};
    bool listed = false;
    const std::optional<QUrl>& current = cm_.design().sticker;
    for (const QString& path : stickerFiles_) {
        if (!usable.contains(QFileInfo(path).suffix().toLower()))
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        out.append({caption(url), url});
        listed = listed || (current && *current == url);
    }
    // Without this entry the picker would show "None" for a design that does have a sticker.
    if (current && !listed)
        out.append({caption(*current), *current});
    return out;
}

// Call it whenever the model may have changed, as it reads every value anew. It assigns nothing to
// the model.
void CoverDesignColumn::sync()
{
    const CoverDesign& d = cm_.design();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        // Each chip is set on its own, as the chips have no button group to keep them exclusive.
        const QSignalBlocker block(chips_[i]);
        chips_[i]->setChecked(CoverTemplates::all()[i].id == cm_.templateID());
    }
    // Text is written only when it differs: setPlainText() puts the cursor back at the start and
    // clears the undo history, which would disturb someone typing whose own edit led here.
    if (title_->toPlainText() != d.title) {
        const QSignalBlocker block(title_);
        title_->setPlainText(d.title);
    }
    if (subtitle_->text() != d.subtitle) {
        const QSignalBlocker block(subtitle_);
        subtitle_->setText(d.subtitle);
    }
    {
        const QSignalBlocker block(style_);
        style_->setCurrentIndex(int(CoverTitleStyles::allCases.indexOf(d.style)));
    }
    // No blocker is needed: these buttons are connected through clicked, which setChecked() does
    // not emit.
    for (qsizetype i = 0; i < placement_.size(); ++i)
        placement_[i]->setChecked(CoverPlacements::allCases[i] == d.placement);
    setSlider(size_, d.textSize);
    {
        const QSignalBlocker block(caps_);
        caps_->setChecked(d.uppercase);
    }
    titleColor_->setColor(toColor(d.titleColor));
    accent_->setColor(toColor(d.accent));
    setSlider(darken_, d.darken);
    setSlider(shade_, d.shade);
    setSlider(vignette_, d.vignette);
    setSlider(pop_, d.pop);
    setSlider(frame_, d.frame);
    frameColor_->setColor(toColor(d.frameColor));
    // The row went into a QFormLayout, which gave the well that form's group box as its parent, so
    // the form is reached through the parent's layout. The threshold is half of the last digit in
    // the row's "%.3f" format: a frame of 0.0004 reads 0.000 and hides its colour row, one of
    // 0.002 shows it.
    if (auto* form = qobject_cast<QFormLayout*>(frameColorRow_->parentWidget()->layout()))
        form->setRowVisible(frameColorRow_, d.frame > 0.0005);

    // Replaced together with the items below, so that index i in the box and entries_[i] stay the
    // same sticker.
    entries_ = stickerEntries();
    {
        const QSignalBlocker block(sticker_);
        sticker_->clear();
        int current = 0;
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            sticker_->addItem(entries_[i].first);
            // Compares optionals: with no sticker set, the empty value equals that of "None" at
            // index 0.
            if (entries_[i].second == d.sticker)
                current = int(i);
        }
        sticker_->setCurrentIndex(current);
    }
    {
        const QSignalBlocker block(corner_);
        corner_->setCurrentIndex(int(LogoCorners::allCases.indexOf(d.stickerCorner)));
    }
    setSlider(stickerSize_, d.stickerSize);
    if (auto* form = qobject_cast<QFormLayout*>(cornerRow_->parentWidget()->layout())) {
        // Corner and size mean nothing without a sticker, so both rows show only while the design
        // has one.
        form->setRowVisible(cornerRow_, bool(d.sticker));
        form->setRowVisible(stickerSizeRow_, bool(d.sticker));
    }
}

} // namespace tx
