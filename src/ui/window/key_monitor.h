// The editor's single-key commands (Space, arrows, Backspace/Delete, Escape, Home, End, B, M) and
// the three hidden three-key sequences, for the whole application while no text is being edited.
// Installed once as an application event filter: a key it handles is accepted on ShortcutOverride,
// so menu shortcuts on the same key do not fire first, and acted on at the KeyPress that follows,
// once per physical press (the first receiver only, not the parents it propagates to).
//
// Keys with Ctrl, Alt or Meta pass untouched; so does everything while a Qt text editor has the
// focus, while a modal window is open, and in dialogs and popups, which need Escape and Space for
// themselves. A key pressed with Shift never takes part in a hidden sequence, so Shift-Z reaches
// "Fit Project in Timeline". Main thread only.
#pragma once

#include "ui/window/window_services.h"

#include <QObject>
#include <QString>
#include <deque>

namespace tx {

class Clock;
class EditorModel;
class SettingsHub;

class KeyMonitor : public QObject {
    Q_OBJECT
public:
    // One key press as the monitor reads it.
    struct Press {
        int key = 0; // Qt::Key
        Qt::KeyboardModifiers modifiers;
        QString text; // the characters the key produced
        bool textFocus = false; // a text editor has the keyboard focus
    };

    static inline const QString creditsSequence = QStringLiteral("quz");
    static inline const QString webPageSequence = QStringLiteral("653");
    static inline const QString rainbowSequence = QStringLiteral("292");
    static constexpr double sequenceWindow = 4.0; // seconds a typed character counts
    static constexpr int sequenceMemory = 4; // characters kept
    // The maker's team page, opened by the web-page sequence.
    static inline const QString vipPage = QStringLiteral("https://kalmora.example/team");

    static inline const QString bladeOnStatus
        = QStringLiteral("Blade on: click a clip to cut it there. B or Esc turns it off.");
    static inline const QString bladeOffStatus = QStringLiteral("Blade off.");
    static inline const QString vipStatus = QStringLiteral("Opening the Zephyrn VIP page in your browser.");
    static inline const QString rainbowOnStatus
        = QStringLiteral("Zephyrn Rainbow on. Type 2-9-2 again to switch it off.");
    static inline const QString rainbowOffStatus = QStringLiteral("Zephyrn Rainbow off.");

    // model: the one the keys act on, which outlives the monitor; null: every key passes.
    KeyMonitor(Clock& clock, SettingsHub& settings, WindowServices services, EditorModel* model = nullptr,
        QObject* parent = nullptr);

    // The lower-cased key text: letters and digits by their key (so Shift-B reads "b"), other
    // keys by the characters they produced.
    static QString keyText(const Press& press);
    // Whether handle() would consume the press; no side effect.
    bool wouldConsume(const Press& press) const;
    // Acts on one press; true when it was consumed.
    bool handle(const Press& press);

    // The characters typed recently, oldest first.
    QString typed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorModel* model() const;
    static bool passes(const Press& press);
    static bool inSequences(const QString& text);
    bool keyCommand(const Press& press, EditorModel& model);

    Clock& clock_;
    SettingsHub& settings_;
    WindowServices services_;
    EditorModel* model_;
    struct Typed {
        QString character;
        double time;
    };
    std::deque<Typed> typed_;
};

} // namespace tx
