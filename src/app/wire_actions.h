// The action recorder in the program: the recorder on the library file of the support folder,
// reporting to the program's model; the editor and audio operations' notes and the Auto Edit
// runner's led to it; its items at the
// end of the timeline toolbar's AUTO menu (record or stop, the saved actions, import) and the AUTO
// button's label, which reads "REC ●" on red while recording.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class ActionRecorder;
class AudioCatalog;
class AutoEditRun;
class EditorModel;
class Scheduler;
struct MenuItem;
struct TimelineSheets;

using AskActionName = std::function<std::optional<QString>(const QStringList& lines)>;

// The recorder on `model`, which the Auto Edit runner `run` notes to. askName null: the desktop's
// "Save this action" alert; replay null: the replayed model's scheduler paces a replay.
std::unique_ptr<ActionRecorder> makeRecorder(
    EditorModel& model, AutoEditRun& run, AskActionName askName, Scheduler* replay = nullptr);

// The editor's and the audio edits' notes go to `recorder` (nothing once it is gone), and its items
// and label join the AUTO menu. Call after installAuto: the recorder's items follow the automatic
// tools.
void connectRecorder(ActionRecorder& recorder, EditorModel& model, TimelineSheets& sheets);

// The recorder's part of the AUTO menu, as it opens now; the steps' catalogue effects are named
// from `audio`.
QList<MenuItem> recorderItems(ActionRecorder& recorder, const AudioCatalog& audio);

} // namespace tx
