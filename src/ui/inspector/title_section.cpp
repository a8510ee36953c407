/*
 * Builds the controls that edit a clip's title settings and keeps them in step with the clip. User
 * input goes from a widget signal or slider callback into change(), which applies a small edit to
 * the clip inside a model update. The other direction is refresh(), which copies a clip into clip_
 * and then into the widgets, with signals blocked where an echo could write back. clip_ is
 * replaced only in refresh(), so the handlers address the clip last passed there. The four sliders
 * are built and refreshed from one table, whose order ties both loops together.
 */
#include "ui/inspector/title_section.h"

#include "editor/editor_document.h"
#include "render/rgba_color.h"
#include "render/title_fonts.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <array>

namespace tx {

namespace {

constexpr int captionWidth = 60; // points
constexpr int readoutWidth = 40; // points
constexpr double alignIconSide = 12; // points

// One slider's label, range and target. The pointer to member lets the same loop body read and
// write a different double of TitleSettings for each row.
struct TitleRow {
    const char* label;
    double TitleSettings::*member;
    double lo;
    double hi;
};

// The order is a contract: sliders_ is filled in this order, and refresh() pairs sliders_[i] with
// titleRows[i]. Reordering rows reorders the sliders on screen but keeps the pairing intact.
const std::array<TitleRow, 4> titleRows {{
    {"Size", &TitleSettings::size, 16, 400},
    {"Weight", &TitleSettings::weight, 0, 1},
    {"Outline", &TitleSettings::outline, 0, 12},
    {"Shadow", &TitleSettings::shadow, 0, 1},
}};

// Indexed by the segment number, which is also the value stored in TitleSettings::align: 0 is
// left, 1 is centre, 2 is right.
const std::array<const char*, 3> alignSymbols {"text.alignleft", "text.aligncenter", "text.alignright"};

} // namespace

TitleSection::TitleSection(
    EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose, QWidget* parent)
    : Group2(QStringLiteral("Title"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , text_(new QPlainTextEdit)
    , font_(new QComboBox)
    , colorLabel_(new QLabel(QStringLiteral("Color")))
    , color_(new ColorWell(Qt::white, std::move(choose), look))
    , align_(new Segmented({QString(), QString(), QString()}))
    , box_(new QCheckBox(QStringLiteral("Background box")))
{
    // The child widgets are created without a parent. Adding them to this layout, directly or
    // through a nested row, hands them to content(), which then deletes them.
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    text_->setFont(TFonts::body(13));
    text_->setFixedHeight(60);
    text_->setAccessibleName(QStringLiteral("Text"));
    text_->setFrameShape(QFrame::NoFrame);
    column->addWidget(text_);

    auto* fontRow = new QHBoxLayout;
    fontRow->setContentsMargins(Margins::none);
    fontRow->setSpacing(RowParts::spacing);
    auto* fontLabel = RowParts::caption(QStringLiteral("Font"), look, captionWidth);
    fontRow->addWidget(fontLabel);
    for (const QString& name : fonts()) {
        // The name goes in twice, as visible text and as item data; the activated handler reads
        // the data, so the stored font does not depend on how the item is displayed.
        font_->addItem(name, name);
        QFont face = font_->font();
        // If no installed family is found for the name, the item keeps the combo box's own font
        // but can still be chosen.
        if (const std::optional<QString> family = TitleFonts::installedFamily(name))
            face.setFamilies({*family});
        font_->setItemData(font_->count() - 1, face, Qt::FontRole);
    }
    font_->setAccessibleName(QStringLiteral("Font"));
    fontRow->addWidget(font_, 1);
    column->addLayout(fontRow);

    for (const TitleRow& row : titleRows) {
        // The slider starts at the default of a fresh TitleSettings; the refresh() at the end of
        // the constructor puts in the clip's value. The callback captures the member pointer by
        // value, so each slider keeps its own target field.
        auto* slider = new ValueRow(
            QString::fromUtf8(row.label), TitleSettings().*row.member, row.lo, row.hi, look,
            [this, member = row.member](double v) { change([&](TitleSettings& t) { t.*member = v; }); },
            format(row.hi), readoutWidth, captionWidth);
        sliders_.append(slider);
        column->addWidget(slider);
    }

    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(Margins::none);
    colorLabel_->setFont(TFonts::body(11));
    colorRow->addWidget(colorLabel_);
    color_->setAccessibleName(QStringLiteral("Color"));
    colorRow->addWidget(color_);
    colorRow->addStretch(1);
    align_->setFixedWidth(110);
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = align_->button(i);
        const QString symbol = QString::fromLatin1(alignSymbols[std::size_t(i)]);
        b->setAccessibleName(symbol);
        b->setIcon(RowParts::symbol(symbol, look.text, alignIconSide));
    }
    colorRow->addWidget(align_);
    column->addLayout(colorRow);
    box_->setFont(TFonts::body(11));
    column->addWidget(box_);

    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        // Text equal to the clip's copy causes no update. Without title settings there is nothing
        // to compare with, and change() then returns without an edit.
        const QString text = text_->toPlainText();
        if (clip_.title && clip_.title->text == text)
            return;
        change([&text](TitleSettings& t) { t.text = text; });
    });
    // QComboBox emits activated only when the user picks an item, so setting the index from code
    // never stores a font.
    connect(font_, &QComboBox::activated, this, [this](int index) {
        const QString name = font_->itemData(index).toString();
        change([&name](TitleSettings& t) { t.font = name; });
    });
    connect(color_, &ColorWell::picked, this, [this](const QColor& picked) {
        const RGBA c = rgbaFromLbColor(picked);
        change([c](TitleSettings& t) { t.color = c; });
    });
    connect(align_, &Segmented::chosen, this,
        [this](int index) { change([index](TitleSettings& t) { t.align = index; }); });
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking discards the stored colour. Ticking again stores boxColor, even if the clip
        // had a different box colour before.
        change([on](TitleSettings& t) { t.background = on ? std::optional<RGBA>(boxColor) : std::nullopt; });
    });
    // Both calls need the finished widgets: setLook() walks sliders_, and refresh() indexes it by
    // table row.
    setLook(look);
    refresh(clip);
}

const QStringList& TitleSection::fonts()
{
    static const QStringList names {QStringLiteral("Unbounded"), QStringLiteral("Manrope"),
        QStringLiteral("Helvetica Neue"), QStringLiteral("Avenir Next"), QStringLiteral("Futura"),
        QStringLiteral("Impact"), QStringLiteral("Georgia"), QStringLiteral("Menlo"), QStringLiteral("Didot"),
        QStringLiteral("Copperplate")};
    return names;
}

QString TitleSection::format(double upper)
{
    // The limit itself counts as small: an upper end of 400 gives whole numbers, while 12, 1 and
    // exactly 20 give two decimals.
    return upper > 20 ? QStringLiteral("%.0f") : QStringLiteral("%.2f");
}

void TitleSection::setLook(const Look& look)
{
    Group2::setLook(look);
    RowParts::setInk(colorLabel_, look.text);
    RowParts::setInk(box_, look.text);
    RowParts::setInk(text_, look.text);
    // The style sheet draws the well; the text's colour must come with it, or the style's dark
    // default ink lands on the dark well.
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(0, 0, 0, 77); border-radius: 5px; "
                                        "color: %1; }")
                             .arg(look.text.name()));
    for (ValueRow* s : std::as_const(sliders_))
        s->setLook(look);
    color_->setLook(look);
}

ValueRow* TitleSection::slider(const QString& label) const
{
    // The match is exact and case-sensitive; a label that no slider has gives null, so callers
    // must check.
    for (ValueRow* s : sliders_)
        if (s->label() == label)
            return s;
    return nullptr;
}

void TitleSection::refresh(const Clip& clip)
{
    // The copy comes first, so a handler that runs from here on already works with the new clip
    // and its id.
    clip_ = clip;
    const TitleSettings t = clip.title.value_or(TitleSettings());
    {
        // Only a text that differs is set, so the caret of the user's typing stays where it is.
        const QSignalBlocker quiet(text_);
        if (text_->toPlainText() != t.text)
            text_->setPlainText(t.text);
    }
    {
        const QSignalBlocker quiet(font_);
        // A font outside fonts() gives index -1, which leaves the menu with no selection. The
        // clip's stored font is not touched by that.
        font_->setCurrentIndex(int(fonts().indexOf(t.font)));
    }
    // Relies on the constructor having appended one slider for each table row, in the same order.
    for (std::size_t i = 0; i < titleRows.size(); ++i)
        sliders_[qsizetype(i)]->setValue(t.*titleRows[i].member);
    color_->setColor(lbColor(t.color));
    // Only the displayed index is clamped: a stored 7 shows as segment 2 and a stored -1 as
    // segment 0, and the clip keeps its value until the user chooses.
    align_->setIndex(int(std::clamp<std::int64_t>(t.align, 0, 2)));
    // This blocker lasts to the end of the function. Without it, setChecked() would emit toggled
    // when the state flips, and the handler would write boxColor over the clip's own box colour.
    const QSignalBlocker quiet(box_);
    box_->setChecked(t.background.has_value());
}

void TitleSection::change(const std::function<void(TitleSettings&)>& edit)
{
    // The title is tested twice: here on the section's copy, to avoid a pointless update, and
    // inside the update on the clip the model hands over, which may differ from that copy.
    if (!clip_.title)
        return;
    (void)model_.update(clip_.id, [&edit](Clip& c) {
        if (c.title)
            edit(*c.title);
    });
}

} // namespace tx
