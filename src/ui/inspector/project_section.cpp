/*
 * Connects the project's name, frame size and frame rate to three controls. Each handler makes one
 * model_.edit(), and documentChanged brings refresh() back to load the controls from the model,
 * which also covers changes made elsewhere. The combo boxes carry the real values as item data:
 * the size handler parses that text with parseSize(), and refresh() builds the same text to find
 * the item again. The two forms must therefore stay alike.
 */
#include "ui/inspector/project_section.h"

#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {

namespace {

// Returns a row without a parent; the caller has to add it to a layout, which then owns it and
// places the label and control in its widget.
QHBoxLayout* labelled(QLabel* label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->setSpacing(RowParts::spacing);
    label->setFont(TFonts::body(11));
    row->addWidget(label);
    row->addWidget(control, 1);
    return row;
}

} // namespace

ProjectSection::ProjectSection(EditorDocument& model, const Look& look, QWidget* parent)
    : Group2(QStringLiteral("Project"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , name_(new QLineEdit)
    , size_(new QComboBox)
    , rate_(new QComboBox)
    , sizeLabel_(new QLabel(QStringLiteral("Frame size")))
    , rateLabel_(new QLabel(QStringLiteral("Frame rate")))
    , hint_(new QLabel(hint))
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    name_->setPlaceholderText(QStringLiteral("Project name"));
    name_->setAccessibleName(QStringLiteral("Project name"));
    column->addWidget(name_);
    // The label is for reading only; the value, such as "1920x1080", travels as item data and is
    // what the handler and refresh() use.
    for (const Choice& c : frameSizes())
        size_->addItem(c.label, c.value);
    size_->setAccessibleName(QStringLiteral("Frame size"));
    column->addLayout(labelled(sizeLabel_, size_));
    for (int fps : frameRates())
        rate_->addItem(QStringLiteral("%1 fps").arg(fps), fps);
    rate_->setAccessibleName(QStringLiteral("Frame rate"));
    column->addLayout(labelled(rateLabel_, rate_));
    hint_->setFont(TFonts::body(11));
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    // Settings of the document, which no track lock stops.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        (void)model_.edit(QStringLiteral("Adjust"), noTracks(), [&text](Project& p) { p.name = text; });
    });
    // activated() comes from the user's choice and not from setCurrentIndex(), and it also fires
    // when the current item is chosen again.
    connect(size_, &QComboBox::activated, this, [this](int index) {
        const std::optional<std::pair<int, int>> wh = parseSize(size_->itemData(index).toString());
        if (!wh)
            return;
        (void)model_.edit(QStringLiteral("Project settings"), noTracks(), [&wh](Project& p) {
            // wh is a local captured by reference, so this change has to be applied before the
            // handler returns. Both sides are set in one edit, so no project with a new width and
            // an old height is ever stored.
            p.settings.width = wh->first;
            p.settings.height = wh->second;
        });
    });
    connect(rate_, &QComboBox::activated, this, [this](int index) {
        const int fps = rate_->itemData(index).toInt();
        (void)model_.edit(
            QStringLiteral("Project settings"), noTracks(), [fps](Project& p) { p.settings.fps = fps; });
    });
    // Connected before the first refresh() below; from then on the controls follow the document
    // without being rebuilt.
    connect(&model_, &EditorDocument::documentChanged, this, &ProjectSection::refresh);
    setLook(look);
    refresh();
}

void ProjectSection::setLook(const Look& look)
{
    Group2::setLook(look);
    RowParts::setInk(sizeLabel_, look.soft);
    RowParts::setInk(rateLabel_, look.soft);
    RowParts::setInk(hint_, look.muted);
}

void ProjectSection::refresh()
{
    const Project& p = model_.project();
    // Typing itself leads back here through documentChanged. The text then already matches and is
    // left alone, because setText() would send the cursor to the end in the middle of typing.
    if (name_->text() != p.name) {
        const QSignalBlocker quiet(name_);
        name_->setText(p.name);
    }
    {
        const QSignalBlocker quiet(size_);
        // findData() gives -1 for a size that is not offered, say 1000x500, and index -1 leaves
        // the box without a selection.
        size_->setCurrentIndex(
            size_->findData(QStringLiteral("%1x%2").arg(p.settings.width).arg(p.settings.height)));
    }
    const QSignalBlocker quiet(rate_);
    // The items hold ints, so the rate is looked up as an int; one that is not found clears the
    // selection in the same way.
    rate_->setCurrentIndex(rate_->findData(int(p.settings.fps)));
}

const QList<ProjectSection::Choice>& ProjectSection::frameSizes()
{
    static const QList<Choice> sizes {
        {QStringLiteral("1080p HD (1920×1080)"), QStringLiteral("1920x1080")},
        {QStringLiteral("4K UHD (3840×2160)"), QStringLiteral("3840x2160")},
        {QStringLiteral("720p (1280×720)"), QStringLiteral("1280x720")},
        {QStringLiteral("Vertical 9:16 (1080×1920)"), QStringLiteral("1080x1920")},
        {QStringLiteral("Square (1080×1080)"), QStringLiteral("1080x1080")},
        {QStringLiteral("Portrait 4:5 (1080×1350)"), QStringLiteral("1080x1350")},
    };
    return sizes;
}

const QList<int>& ProjectSection::frameRates()
{
    static const QList<int> rates {24, 25, 30, 50, 60};
    return rates;
}

// "1920x1080" gives 1920 and 1080. Pieces that are not integers are skipped and not treated as
// errors, so "1080xabcx720" gives 1080 and 720, while "1920x" has one number and gives nothing.
std::optional<std::pair<int, int>> ProjectSection::parseSize(const QString& value)
{
    QList<int> numbers;
    for (const QString& piece : value.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.toInt(&ok, 10);
        if (ok)
            numbers.append(n);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    return std::pair {numbers[0], numbers[1]};
}

} // namespace tx
