#include "ui/inspector/clip_section.h"

#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

ClipSection::ClipSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : Group2(QStringLiteral("Clip"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
    , name_(new QLineEdit)
    , start_(new QLineEdit)
    , length_(new QLineEdit)
    , inPoint_(new QLabel)
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(name_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->addWidget(field(QStringLiteral("Start"), start_));
    row->addWidget(field(QStringLiteral("Length"), length_));
    row->addStretch(1);
    column->addLayout(row);
    inPoint_->setFont(TFonts::body(10.5));
    inPoint_->setTextFormat(Qt::PlainText);
    column->addWidget(inPoint_);

    // Ctrl+Z in a number field whose value is committed undoes the document, not the field's text.
    start_->installEventFilter(this);
    length_->installEventFilter(this);
    connect(name_, &QLineEdit::textEdited, this,
        [this](const QString& text) { (void)model_.update(clip_.id, [&text](Clip& c) { c.name = text; }); });
    connect(start_, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<double> v = committed(start_, clip_.start))
            showRefusal(model_, model_.move(clip_.id, *v, std::nullopt));
        if (const std::optional<Clip> now = model_.clip(clip_.id))
            refresh(*now);
        showNumbers(true);
    });
    connect(length_, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<double> v = committed(length_, clip_.duration))
            showRefusal(model_, model_.trim(clip_.id, std::nullopt, clip_.start + *v));
        if (const std::optional<Clip> now = model_.clip(clip_.id))
            refresh(*now);
        showNumbers(true);
    });
    setLook(look);
    refresh(clip);
}

QWidget* ClipSection::field(const QString& label, QLineEdit* edit)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::hairline);
    auto* caption = new QLabel(label);
    caption->setFont(TFonts::body(10));
    captions_.append(caption);
    column->addWidget(caption);
    edit->setAccessibleName(label);
    edit->setFixedWidth(fieldWidth);
    column->addWidget(edit);
    return box;
}

void ClipSection::setLook(const Look& look)
{
    Group2::setLook(look);
    look_ = look;
    for (QLabel* caption : captions_)
        RowParts::setInk(caption, look.muted);
    RowParts::setInk(inPoint_, look.muted);
}

void ClipSection::refresh(const Clip& clip)
{
    clip_ = clip;
    if (name_->text() != clip.name)
        name_->setText(clip.name);
    showNumbers(false);
    RowParts::setText(inPoint_, inPointText(clip.inPoint));
}

void ClipSection::showNumbers(bool force)
{
    for (auto [edit, value] : {std::pair {start_, clip_.start}, std::pair {length_, clip_.duration}}) {
        // A number the user is typing is left alone until it is committed.
        if (!force && edit->isModified())
            continue;
        const QString text = number(value);
        // Set also when it reads the same: that ends the field's own history of the typing, so
        // that nothing typed before can come back into it and be committed again.
        if (force || edit->text() != text)
            edit->setText(text);
        edit->setModified(false);
    }
}

bool ClipSection::eventFilter(QObject* watched, QEvent* event)
{
    // A field shows the document's value once its typing is committed: Undo and Redo then belong
    // to the document (the window's keys), which the field follows, not to the text it held while
    // it was typed (undoing that and leaving the field would commit the old text as a second
    // move). Typing not yet committed is the field's to undo.
    if (event->type() == QEvent::ShortcutOverride && (watched == start_ || watched == length_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!static_cast<QLineEdit*>(watched)->isModified()
            && (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))) {
            event->ignore();
            return true;
        }
    }
    return Group2::eventFilter(watched, event);
}

std::optional<double> ClipSection::committed(QLineEdit* edit, double current)
{
    // The field shows the value already: nothing was typed (a second commit on leaving the field
    // after Return, or a field left untouched).
    if (edit->text() == number(current))
        return std::nullopt;
    return parse(edit->text());
}

QString ClipSection::number(double seconds, const QLocale& locale)
{
    return locale.toString(seconds, 'f', 2);
}

std::optional<double> ClipSection::parse(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double v = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ClipSection::inPointText(double seconds)
{
    return RowParts::printf(QStringLiteral("In point %.2f s"), seconds);
}

void ClipSection::changeEvent(QEvent* event)
{
    Group2::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        showNumbers(true);
}

} // namespace tx
