/*
 * Switches the timecode box between a readout, computed from the model on each call, and a text
 * field holding its own copy of the text. Opening seeds that copy from the readout and sets the
 * focus flag in a posted task. Committing parses the copy and scrubs the model there, or sets the
 * hint as status; leaving by either way clears both flags and emits stateChanged.
 */
#include "editor/timecode_box_model.h"

#include "editor/editor_model.h"
#include "editor/timecode.h"
#include "platform/sys/scheduler.h"

#include <QPointer>

namespace tx {

TimecodeBoxModel::TimecodeBoxModel(EditorModel& model, bool answersGoTo, QObject* parent)
    : QObject(parent)
    , model_(model)
    , answersGoTo_(answersGoTo)
{
}

QString TimecodeBoxModel::readout() const
{
    return Timecode::string(model_.playhead(), int(model_.project().settings.fps));
}

QString TimecodeBoxModel::durationText() const
{
    return QStringLiteral("/ ")
        + Timecode::string(model_.project().duration(), int(model_.project().settings.fps));
}

void TimecodeBoxModel::beginEditing()
{
    text_ = readout();
    editing_ = true;
    focused_ = false;
    emit stateChanged();
    // The text field exists only after this turn of the event loop.
    QPointer<TimecodeBoxModel> self(this);
    // The box may be destroyed or closed again before the task runs, hence the guarded pointer and
    // the check of editing_.
    model_.scheduler().post([self] {
        if (!self || !self->editing_)
            return;
        self->focused_ = true;
        emit self->stateChanged();
    });
}

void TimecodeBoxModel::goToRequested()
{
    if (answersGoTo_)
        beginEditing();
}

void TimecodeBoxModel::commit()
{
    const auto t = Timecode::parse(text_, int(model_.project().settings.fps));
    if (!t) {
        model_.setStatus(hint);
    } else {
        model_.scrub(*t);
        model_.endScrub();
    }
    editing_ = false;
    focused_ = false;
    emit stateChanged();
}

void TimecodeBoxModel::cancel()
{
    editing_ = false;
    focused_ = false;
    emit stateChanged();
}

} // namespace tx
