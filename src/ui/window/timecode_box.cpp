/*
 * Draws the timecode display from TimecodeBoxModel and feeds input back into it. Typed text and
 * Return reach the model by signals; a left press on the readout and Escape in the field reach it
 * through eventFilter(). The view keeps no editing state of its own: sync() reads the model and
 * shows either the readout or the field, so a new way to start or end an edit belongs in the
 * model.
 */
#include "ui/window/timecode_box.h"

#include "editor/editor_model.h"
#include "editor/playhead_clock.h"
#include "editor/timecode_box_model.h"
#include "ui/kit/lcd.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tx {

TimecodeBox::TimecodeBox(EditorModel& model, const Look& look, bool answersGoTo, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(new TimecodeBoxModel(model, answersGoTo, this))
    , lcd_(new LCD(look, this))
    , readout_(new QLabel)
    , field_(new QLineEdit)
    , duration_(new QLabel)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margins::none);
    outer->addWidget(lcd_);

    readout_->setFont(TFonts::lcd(18));
    readout_->setToolTip(TimecodeBoxModel::helpTag);
    readout_->setCursor(Qt::IBeamCursor);
    readout_->installEventFilter(this);
    field_->setFont(TFonts::lcd(18));
    field_->setPlaceholderText(TimecodeBoxModel::placeholder);
    field_->setFixedWidth(150);
    field_->setFrame(false);
    field_->installEventFilter(this);
    field_->hide();
    duration_->setFont(TFonts::lcd(12));
    lcd_->addContent(readout_);
    lcd_->addContent(field_);
    lcd_->addContent(duration_, 0.65);

    connect(field_, &QLineEdit::textEdited, state_, &TimecodeBoxModel::setText);
    connect(field_, &QLineEdit::returnPressed, state_, &TimecodeBoxModel::commit);
    connect(state_, &TimecodeBoxModel::stateChanged, this, &TimecodeBox::sync);
    connect(&model_, &EditorModel::documentChanged, this, &TimecodeBox::sync);
    connect(&model_, &EditorModel::playheadChanged, this, &TimecodeBox::sync);
    // A clock tick changes only the time shown, so it sets the readout and skips the rest of
    // sync().
    connect(&model_.clock(), &PlayheadClock::tChanged, this,
        [this] { RowParts::setText(readout_, state_->readout()); });
    sync();
}

TimecodeBox::~TimecodeBox() = default;

void TimecodeBox::setLook(const Look& look)
{
    lcd_->setLook(look);
}

void TimecodeBox::goToRequested()
{
    state_->goToRequested();
}

void TimecodeBox::sync()
{
    RowParts::setText(readout_, state_->readout());
    RowParts::setText(duration_, state_->durationText());
    // The fonts follow the interface scale.
    if (readout_->font() != TFonts::lcd(18)) {
        readout_->setFont(TFonts::lcd(18));
        field_->setFont(TFonts::lcd(18));
        duration_->setFont(TFonts::lcd(12));
    }
    const bool editing = state_->editing();
    // QLineEdit::setText moves the cursor to the end and drops the selection, so text that already
    // matches is left alone; otherwise an edit in the middle of the time would lose its place.
    if (editing && field_->text() != state_->text())
        field_->setText(state_->text());
    readout_->setVisible(!editing);
    field_->setVisible(editing);
    // Runs after the field is made visible, since a hidden widget can't take the focus. Once the
    // field has it, later syncs skip selectAll(), which would make the next key replace everything
    // typed.
    if (editing && state_->focused() && !field_->hasFocus()) {
        field_->setFocus(Qt::OtherFocusReason);
        field_->selectAll();
    }
}

bool TimecodeBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == readout_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        state_->beginEditing();
        return true;
    }
    // Returning true consumes Escape, so neither the field nor a parent widget handles it as well.
    if (watched == field_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        state_->cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tx
