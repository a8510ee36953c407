/*
 * Holds the preset table and the two edits that put a preset on a clip or take it off. Both edits
 * ask voiceTarget() for the clip and trailingPresetCount() for how much of the end of its effect
 * list is an earlier preset, then change the clip through the document's update(). A preset is
 * recognised by building its effects anew and comparing them, so the table serves matching as well
 * as building. If a value in it changes, clips that carry the old value no longer count as having
 * that preset.
 */
#include "tools/voice/voice_preset.h"

#include "audio/audio_fx_values.h"
#include "editor/editor_document.h"

namespace tx {

namespace {

using K = AudioFXKind;
using P = QMap<QString, double>;

// A stack may hold the same kind twice, as Robot does with its two delays, so it is a list of
// pairs and not a map. No stack here equals the tail of a longer one. A new row that did, placed
// before the longer one, would match first, and applying or removing a voice would then leave the
// front part of the longer stack behind.
QList<VoicePreset> table()
{
    return {
        {"chipmunk", "Chipmunk", "hare", "High, fast-sounding cartoon voice.",
            {{K::pitch, P {{"semitones", 9}}}, {K::eq, P {{"hp", 150}, {"g5", 2}, {"g6", 2}}}}},
        {"helium", "Helium", "balloon", "Thin and squeaky, like after a balloon.",
            {{K::pitch, P {{"semitones", 5}}},
                {K::eq, P {{"hp", 260}, {"g1", -4}, {"g2", -3}, {"g5", 4}, {"g6", 4}}}}},
        {"deep", "Deep Voice", "arrow.down.circle", "Lower and bigger, movie-trailer style.",
            {{K::pitch, P {{"semitones", -5}}}, {K::eq, P {{"g0", 4}, {"g1", 2}, {"g6", -2}}},
                {K::compressor, P {{"threshold", -22}, {"ratio", 3}, {"makeup", 4}}}}},
        {"monster", "Monster", "flame", "Very low growl with a dark echo.",
            {{K::pitch, P {{"semitones", -10}}}, {K::eq, P {{"g0", 6}, {"g1", 3}, {"g5", -3}, {"g6", -4}}},
                {K::chorus, P {{"rate", 0.4}, {"depth", 3}, {"mix", 0.35}}},
                {K::reverb, P {{"size", 0.5}, {"damp", 0.6}, {"mix", 0.22}}},
                {K::limiter, P {{"ceiling", -1}}}}},
        {"telephone", "Telephone", "phone", "Small and boxy, like a phone call.",
            {{K::eq, P {{"hp", 320}, {"lp", 3.4}, {"g3", 5}, {"q3", 0.8}}},
                {K::compressor, P {{"threshold", -28}, {"ratio", 6}, {"attack", 2}, {"makeup", 8}}}}},
        {"radio", "Radio", "radio", "Old AM radio: narrow, squashed and loud.",
            {{K::eq, P {{"hp", 200}, {"lp", 5}, {"g3", 3}, {"g4", 4}}},
                {K::compressor,
                    P {{"threshold", -32}, {"ratio", 8}, {"attack", 1}, {"release", 80}, {"makeup", 12}}},
                {K::limiter, P {{"ceiling", -1}, {"gain", 2}}}}},
        {"robot", "Robot", "cpu", "Metallic, buzzing machine voice.",
            {{K::delay, P {{"time", 10}, {"feedback", 0.72}, {"tone", 9000}, {"mix", 0.9}}},
                {K::delay, P {{"time", 15}, {"feedback", 0.5}, {"tone", 7000}, {"mix", 0.5}}},
                {K::chorus, P {{"rate", 5}, {"depth", 0.5}, {"mix", 0.3}}},
                {K::eq, P {{"hp", 120}, {"g3", 3}}}, {K::limiter, P {{"ceiling", -1}}}}},
        {"alien", "Alien", "sparkles", "Warbling, other-worldly voice.",
            {{K::pitch, P {{"semitones", 3}, {"fine", 30}}},
                {K::chorus, P {{"rate", 3}, {"depth", 10}, {"mix", 0.6}}},
                {K::delay, P {{"time", 110}, {"feedback", 0.3}, {"mix", 0.25}}},
                {K::limiter, P {{"ceiling", -1}}}}},
        {"cave", "Cave Echo", "mountain.2", "Big echoing cave or canyon.",
            {{K::delay, P {{"time", 520}, {"feedback", 0.45}, {"tone", 4000}, {"mix", 0.35}}},
                {K::reverb, P {{"size", 0.95}, {"damp", 0.3}, {"mix", 0.4}}},
                {K::limiter, P {{"ceiling", -1}}}}},
        {"megaphone", "Megaphone", "megaphone", "Loud, harsh bullhorn.",
            {{K::eq, P {{"hp", 500}, {"lp", 4}, {"g3", 6}, {"q3", 0.9}}},
                {K::compressor, P {{"threshold", -35}, {"ratio", 10}, {"attack", 1}, {"makeup", 14}}},
                {K::limiter, P {{"ceiling", -1}, {"gain", 3}}}}},
        {"ghost", "Ghost", "wind", "Airy, haunted voice in a big empty room.",
            {{K::pitch, P {{"semitones", -2}, {"mix", 0.6}}},
                {K::chorus, P {{"rate", 0.3}, {"depth", 8}, {"mix", 0.5}}},
                {K::reverb, P {{"size", 0.97}, {"damp", 0.2}, {"mix", 0.5}}},
                {K::limiter, P {{"ceiling", -1}}}}},
    };
}

} // namespace

QList<AudioFX> VoicePreset::effects() const
{
    QList<AudioFX> out;
    for (const auto& [kind, values] : stack)
        out.append(makeAudioFX(kind, values));
    return out;
}

const QList<VoicePreset>& VoicePreset::all()
{
    // Built on the first call and kept for the rest of the program, so the reference stays valid
    // for callers.
    static const QList<VoicePreset> presets = table();
    return presets;
}

// Lines each preset up with the end of the list. With seven effects of which the last five are
// Robot's, n is 5 and list[2] to list[6] are compared with fx[0] to fx[4], giving 5.
int VoicePreset::trailingPresetCount(const QList<AudioFX>& list)
{
    for (const VoicePreset& preset : all()) {
        const QList<AudioFX> fx = preset.effects();
        const qsizetype n = fx.size();
        // Without this a list shorter than the stack would be read at a negative index.
        if (list.size() < n)
            continue;
        bool same = true;
        for (qsizetype i = 0; i < n && same; ++i) {
            const AudioFX& have = list[list.size() - n + i];
            // The parameter maps must be equal in full, so one changed value anywhere in the stack
            // means no match. A preset the user has adjusted is therefore kept, and the next voice
            // is added after it.
            same = have.kind == fx[i].kind && have.params == fx[i].params;
        }
        if (same)
            return int(n);
    }
    return 0;
}

namespace VoiceTools {

std::optional<Clip> voiceTarget(const EditorDocument& model)
{
    const std::optional<Clip> clip = model.selectedClip();
    if (!clip || clip->kind != Clip::ClipKind::media)
        return std::nullopt;
    const auto item = model.project().mediaItem(clip->mediaID);
    if (!item || !item->hasAudio)
        return std::nullopt;
    // When the partner is missing or muted too, the muted clip itself is returned and gets the
    // effects.
    if (clip->muted)
        if (const auto partner = model.partner(clip->id); partner && !partner->muted)
            return partner;
    return clip;
}

void applyVoice(EditorDocument& model, const VoicePreset& preset)
{
    const auto target = voiceTarget(model);
    if (!target) {
        model.alert(QStringLiteral("Select a clip with a voice"),
            QStringLiteral("Click the clip with the talking or singing in it, then choose a voice."));
        return;
    }
    (void)model.update(target->id, [&](Clip& c) {
        QList<AudioFX> list = c.audioFX.value_or(QList<AudioFX>());
        // Takes off the earlier preset so that voices replace each other instead of piling up. A
        // list of the user's own equaliser followed by Helium's two effects has a count of 2,
        // shrinks to the equaliser alone and then grows by the new stack.
        list.resize(list.size() - VoicePreset::trailingPresetCount(list));
        list.append(preset.effects());
        c.audioFX = list;
    });
    model.setStatus(target->name + QStringLiteral(" now has the ") + preset.name
        + QStringLiteral(
            " voice. Play to hear it; the effects are in the clip's audio effects if you want to "
            "fine-tune them."));
}

void removeVoice(EditorDocument& model)
{
    const auto target = voiceTarget(model);
    if (!target) {
        model.setStatus(QStringLiteral("Select the clip first."));
        return;
    }
    // Counted before the update, so that a clip without a recognisable preset gets only a message
    // and the document is not edited.
    const int n = VoicePreset::trailingPresetCount(target->audioFX.value_or(QList<AudioFX>()));
    if (n == 0) {
        model.setStatus(target->name
            + QStringLiteral(" doesn't have a voice changer preset on it (or its effects were changed)."));
        return;
    }
    (void)model.update(target->id, [n](Clip& c) {
        QList<AudioFX> list = c.audioFX.value_or(QList<AudioFX>());
        // The count never exceeds the list's size, so this cannot go below zero. When the preset
        // was all there was, the clip keeps an empty list and not an unset one.
        list.resize(list.size() - n);
        c.audioFX = list;
    });
    model.setStatus(QStringLiteral("Removed the voice effect from ") + target->name + QStringLiteral("."));
}

} // namespace VoiceTools

} // namespace tx
