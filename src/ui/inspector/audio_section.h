// The "Audio" group of the clip adjustments, for a media clip whose media has sound: mute, the
// keyframable volume, gain, pan and the two fades, the loudness-normalise menu, the clip's effect
// chain, and the buttons that move a video clip's sound to its own track or unlink it. A video
// clip whose sound was moved to a linked audio clip shows a hint instead of the controls. It keeps
// no values of its own: each change is one update of the clip through the model, and refresh()
// shows the stored clip again. For a clip without sound (titles, colours, missing media, pictures,
// silent video) the group is hidden and the section takes no room. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/themed.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tx {

class AudioFXList;
class EditorModel;
class Group2;
class KeyedSlider;
struct Project;
class ValueRow;

class AudioSection : public QWidget, public InspectorSection, public Themed {
    Q_OBJECT
public:
    static inline const QString linkedHint = QStringLiteral(
        "This clip's sound is on its own audio track (linked). Select the sound clip to change it.");
    static constexpr int readoutWidth = 58; // points

    AudioSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    // Whether a clip has a section at all: a media clip whose media item exists and has sound.
    static bool shows(const Project& project, const Clip& clip);
    // The upper end of both fade rows: half the clip, at most 10 s.
    static double fadeLimit(double duration);
    // What the rows store: none near the neutral point, else the value.
    static std::optional<double> storedGain(double dB);
    static std::optional<double> storedPan(double pan);
    static std::optional<double> storedFade(double seconds);

    Group2* group() const { return group_; }
    QLabel* hint() const { return hint_; }
    QWidget* controls() const { return controls_; }
    QCheckBox* mute() const { return mute_; }
    KeyedSlider* volume() const { return volume_; }
    ValueRow* gain() const { return gain_; }
    ValueRow* pan() const { return pan_; }
    ValueRow* fadeIn() const { return fadeIn_; }
    ValueRow* fadeOut() const { return fadeOut_; }
    QToolButton* normalizeMenu() const { return normalize_; }
    AudioFXList* effects() const { return effects_; }
    QPushButton* separateButton() const { return separate_; }
    QPushButton* unlinkButton() const { return unlink_; }

private:
    void change(const std::function<void(Clip&)>& edit);

    EditorModel& model_;
    Clip clip_;
    Group2* group_;
    QLabel* hint_;
    QWidget* controls_;
    QCheckBox* mute_;
    KeyedSlider* volume_;
    ValueRow* gain_;
    ValueRow* pan_;
    ValueRow* fadeIn_;
    ValueRow* fadeOut_;
    QToolButton* normalize_;
    AudioFXList* effects_;
    QPushButton* separate_;
    QPushButton* unlink_;
};

} // namespace tx
