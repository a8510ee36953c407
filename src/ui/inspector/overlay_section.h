// The picture section of a media clip on a video track: the mirror switch for every picture and,
// when the clip's media is an animated picture, its playback mode, its speed and a line of advice.
// Titled "Animated picture" for an animated picture, else "Picture". The mirror stores true or
// absent (never false) and the playback mode absent for "loop". Every change is one update of the
// clip through the model. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tx {

class EditorDocument;
struct Project;
class ValueRow;

class OverlaySection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    struct Mode {
        const char* value; // stored in Clip::loopMode; "loop" is stored as absent
        const char* label;
    };
    static const QList<Mode>& modes();
    static inline const QString advice = QStringLiteral(
        "Stretch the clip on the timeline to make it loop for as long as you like. Animate Position X/Y in "
        "Transform to make it run across the screen.");

    OverlaySection(EditorDocument& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    QCheckBox* mirror() const { return mirror_; }
    QWidget* animatedRows() const { return animatedRows_; }
    QComboBox* playback() const { return playback_; }
    ValueRow* speed() const { return speed_; }
    QLabel* adviceLabel() const { return advice_; }

    // Whether the clip's media item exists and is an animated picture.
    static bool animated(const Project& project, const Clip& clip);

private:
    EditorDocument& model_;
    Clip clip_;
    QCheckBox* mirror_;
    QWidget* animatedRows_;
    QLabel* playbackLabel_;
    QComboBox* playback_;
    ValueRow* speed_;
    QLabel* advice_;
};

} // namespace tx
