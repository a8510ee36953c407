/*
 * Connects one action recorder to the operations that feed it and the menus that drive it.
 * makeRecorder() builds it and hands it to the Auto Edit runner; connectRecorder() then makes the
 * model's edit and audio hooks report their steps to it and wraps the AUTO menu so that
 * recorderItems() comes last. The menu entries and hooks hold the recorder through a QPointer, so
 * they do nothing once it is gone. The caller owns the recorder.
 */
#include "wire_actions.h"

#include "audio/audio_edit_hooks.h"
#include "audio/hvfx.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/recorded_edit.h"
#include "model/app_folders.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_edit_run.h"
#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_sheets.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tx {

namespace {

// The editor's own notes in the recorder's terms.
RecAction fromEdit(const RecordedEdit& edit)
{
    // The last branch takes whatever alternative the tests above do not name, so a new kind of
    // step needs its own branch before it. Without one the code fails to compile, or records a
    // transition if the new kind also has a preset and a duration.
    return std::visit(
        [](const auto& e) -> RecAction {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, RecordedEdit::Title>)
                return RecAction::Title {e.templateName, e.text, e.atEnd};
            else if constexpr (std::is_same_v<E, RecordedEdit::EffectOnAll>)
                return RecAction::EffectOnAll {e.preset};
            else if constexpr (std::is_same_v<E, RecordedEdit::QuickOnAll>)
                return RecAction::QuickOnAll {e.key};
            else
                return RecAction::TransitionOnAllCuts {e.preset, e.duration};
        },
        edit.step);
}

// "Save this action" with the steps, a name field and Save (the default) or Discard.
std::optional<QString> askOnDesktop(const QStringList& lines)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(QStringLiteral("Save this action"), &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* steps = new QLabel(lines.join(QLatin1Char('\n')), &dialog);
    // Plain text is forced because a label detects rich text by default, and a step line that
    // looks like markup would be rendered instead of shown as written.
    steps->setTextFormat(Qt::PlainText);
    auto* field = new QLineEdit(&dialog);
    field->setPlaceholderText(QStringLiteral("Name, e.g. My Music Video Look"));
    field->setFixedSize(260, 24);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Discard"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(message);
    layout->addWidget(steps);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    // Discard, Escape and closing the window give nullopt. Save with an empty field still gives a
    // string, an empty one, so the caller can tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

QString stepCount(qsizetype n)
{
    // 1 gives "1 step"; 0 and 5 give "0 steps" and "5 steps".
    return QStringLiteral("%1 step%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

MenuItem actionMenu(
    const QPointer<ActionRecorder>& rec, const RecordedAction& action, const AudioCatalog& audio)
{
    QStringList labels;
    for (const RecAction& s : action.steps)
        labels << s.label(audio);
    // Play and Export capture a copy of the action, so they act on it as it stood when the menu
    // was built. Delete carries only the id and leaves the recorder to find the action.
    return MenuItem::sub(action.name,
        {MenuItem::entry(QStringLiteral("\u25B6 Play on This Timeline"),
             [rec, action] {
                 if (rec)
                     rec->play(action);
             }),
            MenuItem::entry(labels.join(QStringLiteral(" \u2192 ")), {}, false),
            MenuItem::entry(QStringLiteral("Export\u2026"),
                [rec, action] {
                    if (rec)
                        rec->exportAction(action);
                }),
            MenuItem::entry(
                QStringLiteral("Delete"),
                [rec, id = action.id] {
                    if (rec)
                        rec->remove(id);
                },
                true, true)});
}

} // namespace

QList<MenuItem> recorderItems(ActionRecorder& recorder, const AudioCatalog& audio)
{
    const QPointer<ActionRecorder> rec(&recorder);
    QList<MenuItem> items;
    items << MenuItem::divider();
    // The state is read once, while the menu is built, so the entry offers either Stop with the
    // step count of that moment or Record. The callbacks do not test the state again.
    if (recorder.recording())
        items << MenuItem::entry(QStringLiteral("\u25A0 Stop Recording (")
                + stepCount(recorder.steps().size()) + QStringLiteral(")"),
            [rec] {
                if (rec)
                    rec->stop();
            });
    else
        items << MenuItem::entry(QStringLiteral("\u25CF Record an Action\u2026"), [rec] {
            if (rec)
                rec->start();
        });
    QList<MenuItem> actions;
    for (const RecordedAction& a : recorder.saved())
        actions << actionMenu(rec, a, audio);
    if (recorder.saved().isEmpty())
        actions << MenuItem::entry(QStringLiteral("Record one: AUTO \u203A Record an Action"), {}, false);
    actions << MenuItem::divider();
    actions << MenuItem::entry(QStringLiteral("Import Action\u2026"), [rec] {
        if (rec)
            rec->importAction();
    });
    items << MenuItem::sub(QStringLiteral("Actions"), actions);
    return items;
}

std::unique_ptr<ActionRecorder> makeRecorder(
    EditorModel& model, AutoEditRun& run, AskActionName askName, Scheduler* replay)
{
    ActionRecorder::Services s;
    s.model = [m = QPointer<EditorModel>(&model)] { return m.data(); };
    s.scheduler = replay;
    s.library = QDir(AppFolders::support()).filePath(QStringLiteral("actions.json"));
    s.askName = askName ? std::move(askName) : AskActionName(askOnDesktop);
    // Holds the runner by reference, so run must outlive any replay that reaches this callback. A
    // replayed Auto Edit asks for a count of 1 and passes no length.
    s.runAutoEdit = [&run](EditorModel& model, const AutoRecipe& recipe, const std::optional<QUuid>& song) {
        run.run(model, recipe, song, 1, std::nullopt);
    };
    auto recorder = std::make_unique<ActionRecorder>(std::move(s));
    run.setRecorder(recorder.get());
    return recorder;
}

void connectRecorder(ActionRecorder& recorder, EditorModel& model, TimelineSheets& sheets)
{
    // The operations below the recorder note through their hooks, which note nothing once the
    // program's recorder is gone.
    const QPointer<ActionRecorder> rec(&recorder);
    auto note = [rec](const RecAction& step) {
        if (rec)
            rec->note(step);
    };
    // Works on a copy of the hooks and puts it back at the end, so hooks set by other wiring are
    // kept.
    EditorHooks hooks = model.hooks();
    hooks.recordAction = [note](const RecordedEdit& edit) { note(fromEdit(edit)); };
    hooks.noteDetachAllAudio = [note] { note(RecAction::DetachAllAudio {}); };
    // The audio notes are set only where audio hooks already exist, so those have to be installed
    // before this call.
    if (hooks.audio) {
        hooks.audio->noteAudioFXOnAll = [note](const QString& kind, const QMap<QString, double>& params) {
            note(RecAction::AudioFXOnAll {kind, params});
        };
        hooks.audio->noteNormalizeAll
            = [note](const QString& target) { note(RecAction::NormalizeAll {target}); };
    }
    model.setHooks(std::move(hooks));

    // The previous builder is kept and called first. Calling connectRecorder() twice would wrap
    // the wrapper and list the recorder's items twice.
    auto tools = sheets.autoItems;
    sheets.autoItems = [tools, rec](EditorModel& model, const TimelineSheets::Show& showAutoEdit) {
        QList<MenuItem> items = tools ? tools(model, showAutoEdit) : QList<MenuItem>();
        if (rec)
            items << recorderItems(*rec, audioEffects(model).catalog());
        return items;
    };
    sheets.autoLabel = [rec](QToolButton& button) {
        button.setToolTip(QStringLiteral(
            "Auto Edit, Beat Sync, Scene Detect, Silence Cut, Auto Enhance and recorded Actions"));
        // b is a plain pointer. The connection below names the button as its context, so Qt drops
        // the connection when the button is destroyed and show is not called on a dead one.
        auto show = [rec, b = &button] {
            const bool recording = rec && rec->recording();
            b->setText(recording ? QStringLiteral("REC \u25CF") : QStringLiteral("AUTO"));
            b->setStyleSheet(recording
                    ? QStringLiteral("QToolButton { background: red; color: white; "
                                     "border: 1px solid rgba(0, 0, 0, 70%); border-radius: 6px; "
                                     "padding: 4px 8px; }")
                    : QString());
        };
        // Run once by hand, because the signal brings only later changes.
        show();
        if (rec)
            QObject::connect(rec, &ActionRecorder::changed, &button, show);
    };
}

} // namespace tx
