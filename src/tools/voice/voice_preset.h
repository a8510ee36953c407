// The voice changer: eleven ready-made stacks of ordinary clip audio effects, put at the end of
// the effect list of the clip that plays the selected clip's voice. Whether a clip has a preset is
// read from the end of its effect list each time; the clip carries no mark. Main thread.
#pragma once

#include "model/audio_fx.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace tx {

class EditorDocument;
struct Clip;

struct VoicePreset {
    QString id;
    QString name;
    QString icon;
    QString blurb;
    // Processing order; values exactly as designed, also outside a parameter's range (the
    // processors limit them when they run).
    QList<std::pair<AudioFXKind, QMap<QString, double>>> stack;

    // New effects with fresh ids: every parameter of the kind, from the stack or its default.
    QList<AudioFX> effects() const;

    static const QList<VoicePreset>& all();
    // How many effects at the end of the list are exactly one preset's effects (kinds and
    // parameter values; ids and enabled flags aside); the first match in table order, else 0.
    static int trailingPresetCount(const QList<AudioFX>& list);
};

namespace VoiceTools {

// The clip a preset acts on: the selected media clip with sound, or its unmuted linked partner
// when it is muted.
std::optional<Clip> voiceTarget(const EditorDocument& model);
void applyVoice(EditorDocument& model, const VoicePreset& preset);
void removeVoice(EditorDocument& model);

} // namespace VoiceTools

} // namespace tx
