/*
 * Turns key presses in the main windows into editor commands and watches for hidden typed
 * sequences. eventFilter() first sorts out events that belong to modal windows, dialogs or a
 * second receiver, then packs the rest into a Press. A ShortcutOverride asks wouldConsume(), which
 * changes nothing; the KeyPress goes to handle(), which records the character, tests the sequences
 * and falls back to keyCommand(). The two answers have to agree, so a key added to keyCommand()
 * also belongs in isTableKey() or wouldConsume().
 */
#include "ui/window/key_monitor.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/refusal.h"
#include "platform/sys/clock.h"
#include "ui/theme/secret_codes.h"
#include "ui/theme/settings_hub.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tx {

namespace {

// A read-only field takes no typing, so the commands keep working while it has the focus.
bool isTextEditor(const QWidget* w)
{
    if (!w)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return false;
}

// A window of its own that owns its keys: any dialog (Settings, alerts, file panels) and popups.
// Escape must close it and Space or Return press its buttons, so the editor's commands stay out.
bool ownsItsKeys(const QWidget* window)
{
    if (qobject_cast<const QDialog*>(window) || window->isModal())
        return true;
    // Catches windows that are no QDialog but carry such a window type. Plain windows and tool
    // windows reach the default and leave their keys to the editor.
    switch (window->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
        return true;
    default:
        return false;
    }
}

bool isTableKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Up:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyMonitor::KeyMonitor(
    Clock& clock, SettingsHub& settings, WindowServices services, EditorModel* model, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , settings_(settings)
    , services_(services.withDefaults())
    , model_(model)
{
}

EditorModel* KeyMonitor::model() const
{
    return model_;
}

QString KeyMonitor::keyText(const Press& press)
{
    // Letters and digits come from the key code, not from the text, so Shift does not matter:
    // Key_A is 'A' and becomes "a".
    if ((press.key >= Qt::Key_A && press.key <= Qt::Key_Z)
        || (press.key >= Qt::Key_0 && press.key <= Qt::Key_9))
        return QString(QChar(press.key)).toLower();
    if (!press.text.isEmpty())
        return press.text.toLower();
    // Arrows, Home, End and other function keys produce no characters; each counts as one
    // private-use character, so it breaks a hidden sequence typed around it. Modifier keys alone
    // are not key presses of their own.
    const bool modifierKey = (press.key >= Qt::Key_Shift && press.key <= Qt::Key_ScrollLock)
        || press.key == Qt::Key_Super_L || press.key == Qt::Key_Super_R || press.key == Qt::Key_AltGr
        || press.key == 0 || press.key == Qt::Key_unknown;
    if (modifierKey)
        return {};
    // The low byte of the key code tells such keys apart: Key_Left, 0x01000012, becomes U+F712.
    return QString(QChar(0xF700 + (press.key & 0xFF)));
}

// True means the press is left alone: someone is typing, or Ctrl, Alt or Meta makes it a shortcut.
// Shift is not in the list because commands use it.
bool KeyMonitor::passes(const Press& press)
{
    return press.textFocus || (press.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// "b" and "m" are left out since they are commands of their own. An empty text would count as
// contained, so callers check for a length of one first.
bool KeyMonitor::inSequences(const QString& text)
{
    return text != QLatin1String("b") && text != QLatin1String("m")
        && (creditsSequence + webPageSequence + rainbowSequence).contains(text);
}

// Answers what handle() would return without recording the character or running a command, because
// the same press arrives again as a KeyPress.
bool KeyMonitor::wouldConsume(const Press& press) const
{
    if (passes(press) || !model())
        return false;
    if (isTableKey(press.key))
        return true;
    const QString text = keyText(press);
    const bool shift = press.modifiers & Qt::ShiftModifier;
    if (text.size() == 1 && !shift && inSequences(text))
        return true;
    return text == QLatin1String("b") || text == QLatin1String("m");
}

QString KeyMonitor::typed() const
{
    QString joined;
    for (const Typed& t : typed_)
        joined += t.character;
    return joined;
}

bool KeyMonitor::handle(const Press& press)
{
    EditorModel* m = model();
    if (passes(press) || !m)
        return false;
    const QString text = keyText(press);
    const bool shift = press.modifiers & Qt::ShiftModifier;

    if (text.size() == 1 && !shift) {
        const double now = clock_.now();
        // The character is recorded before the sequences are tested, so the one that completes a
        // sequence counts. Characters as old as the window drop off the front, then the oldest
        // beyond the memory limit; the entries are in order of time, so looking at the front is
        // enough.
        typed_.push_back({text, now});
        while (!typed_.empty() && now - typed_.front().time >= sequenceWindow)
            typed_.pop_front();
        while (int(typed_.size()) > sequenceMemory)
            typed_.pop_front();
        const QString joined = typed();
        if (joined.endsWith(creditsSequence)) {
            // Emptied so that the characters of a finished sequence cannot serve as the start of
            // another.
            typed_.clear();
            m->setShowCredits(true);
            return true;
        }
        if (joined.endsWith(webPageSequence)) {
            typed_.clear();
            const QUrl url(vipPage, QUrl::StrictMode);
            // An address that does not parse opens nothing, while the status is shown in both
            // cases.
            if (url.isValid())
                services_.openUrl(url);
            m->setStatus(vipStatus);
            return true;
        }
        if (joined.endsWith(rainbowSequence)) {
            typed_.clear();
            const bool on = SecretCodes::toggleRainbow(settings_);
            m->setStatus(on ? rainbowOnStatus : rainbowOffStatus);
            return true;
        }
        // A character of a sequence is swallowed even when it completes none. "b" and "m" are not
        // stopped here: they count towards a sequence and still run their command below.
        if (inSequences(text))
            return true;
    }
    return keyCommand(press, *m);
}

bool KeyMonitor::keyCommand(const Press& press, EditorModel& m)
{
    // The jump for Shift with an arrow: at 25, Shift and Left pass -25 to step(), Left alone
    // passes -1.
    const int fps = int(m.project().settings.fps);
    const bool shift = press.modifiers & Qt::ShiftModifier;
    switch (press.key) {
    case Qt::Key_Space:
        m.togglePlay();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        showRefusal(m, m.deleteSelected(shift));
        return true;
    case Qt::Key_Escape:
        // One press does one thing: with the credits open it only closes them, and blade mode and
        // the selected cuts stay until the next Escape.
        if (m.showCredits()) {
            m.setShowCredits(false);
        } else {
            m.interaction().setBladeMode(false);
            m.setSelectedCuts({});
        }
        return true;
    case Qt::Key_Home:
        m.goToStart();
        return true;
    case Qt::Key_End:
        m.goToEnd();
        return true;
    case Qt::Key_Left:
        m.step(shift ? -fps : -1);
        return true;
    case Qt::Key_Right:
        m.step(shift ? fps : 1);
        return true;
    case Qt::Key_Down:
        m.goToNextEdit();
        return true;
    case Qt::Key_Up:
        m.goToPreviousEdit();
        return true;
    default:
        break;
    }
    const QString text = keyText(press);
    // keyText() gives lower case, so Shift with B or M runs the same command.
    if (text == QLatin1String("b")) {
        m.interaction().setBladeMode(!m.interaction().bladeMode());
        // Read again after the switch, so the message tells the new state.
        m.setStatus(m.interaction().bladeMode() ? bladeOnStatus : bladeOffStatus);
        return true;
    }
    if (text == QLatin1String("m")) {
        showRefusal(m, m.addMarker());
        return true;
    }
    return false;
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // While a modal window is up, or the key goes to a dialog, the key is that window's.
    if (QApplication::activeModalWidget() || ownsItsKeys(widget->window()))
        return false;
    // Key events propagate from the focus widget to its parents through this filter: only the first
    // receiver counts, so a press acts once.
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget the window itself is the receiver that counts.
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Whether text is being edited is judged by the focus widget; with none, it is not.
    const Press press {key->key(), key->modifiers(), key->text(), isTextEditor(focus)};
    if (type == QEvent::ShortcutOverride) {
        if (!wouldConsume(press))
            return false;
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // matching it with a shortcut; the command runs then, not here.
        event->accept();
        return true;
    }
    // A press that was not used goes on to the widget as usual.
    if (!handle(press))
        return false;
    event->accept();
    return true;
}

} // namespace tx
