/*
 * Holds the texts, parameter tables and presets of the audio effect kinds, and hands them out by
 * kind. The kind's number is the index into three arrays of 12, so the enumeration must run from 0
 * to 11 in the order of the text table. Parameter tables and presets are built on first use and
 * then kept. The two are tied together only by their key strings, and the equaliser's keys also
 * depend on the order of its bands.
 */
#include "audio/audio_fx_kind_info.h"

#include <array>
#include <string>

namespace tx {

namespace {

// Plain literals, turned into QString by the accessors on each call; they are read as UTF-8.
struct KindText {
    const char* name;
    const char* icon;
    const char* blurb;
};

// Indexed by AudioFXKind.
const std::array<KindText, 12> kindTexts {{
    {"EQ (8-band)", "slider.vertical.3", "Shape the tone: cut rumble, add warmth, bring a voice forward."},
    {"Compressor", "waveform.path.badge.minus",
        "Evens out loud and quiet parts so speech and music sit steady."},
    {"Limiter", "waveform.path.badge.minus", "Stops peaks going over a ceiling, so nothing distorts."},
    {"Noise Gate", "door.left.hand.closed", "Silences the background between words or notes."},
    {"De-esser", "s.circle", "Tames harsh S and SH sounds in voices."},
    {"Noise Reduction", "waveform.badge.minus",
        "Removes steady background noise: hiss, fans, air conditioning, traffic rumble."},
    {"Hum Removal", "bolt.slash", "Removes electrical hum (50 Hz or 60 Hz) and its overtones."},
    {"Reverb", "building.columns", "Adds room, hall or plate space."},
    {"Delay / Echo", "repeat", "Echoes that repeat and fade."},
    {"Chorus", "person.3.sequence", "Thickens and widens with gentle movement."},
    {"Pitch Shift", "arrow.up.and.down", "Moves the pitch up or down without changing the speed."},
    {"Harmonvale effect", "dial.medium", "A Harmonvale effect."},
}};

// The index is not checked, so a new kind needs its entry at the matching position and a larger
// array here and in the two tables below.
const KindText& text(AudioFXKind kind)
{
    return kindTexts[std::size_t(kind)];
}

// The numbers come in the order minimum, maximum, default. The unit is left empty for plain
// factors such as a mix or a Q.
ParamDescriptor paramDef(
    std::string key, std::string label, double min, double max, double def, std::string unit = {})
{
    ParamDescriptor s = sliderParam(std::move(key), std::move(label), min, max, def);
    s.unit = std::move(unit);
    return s;
}

// Gives 24 parameters: the two cuts, frequency and gain for 8 bands, and a width for the 6 peak
// bands.
std::vector<ParamDescriptor> eqSpecs()
{
    // The defaults sit at the outer ends of the ranges, 0 Hz and 20 kHz. The high cut is in kHz
    // while the other frequencies are in Hz, so a preset's 3.4 means 3400 Hz.
    std::vector<ParamDescriptor> out {
        paramDef("hp", "Low cut (Hz)", 0, 400, 0, "Hz"),
        paramDef("lp", "High cut (kHz)", 2, 20, 20, "kHz"),
    };
    const auto& bands = eqBands();
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const EQBand& b = bands[i];
        // The band's position becomes part of the key. Band 3, "Mid", yields f3 with default 1000,
        // g3 with default 0 and q3 with default 1. Reordering the bands would therefore change
        // what the presets' keys refer to.
        const std::string n = std::to_string(i);
        const std::string label = b.label.toStdString();
        out.push_back(paramDef("f" + n, label + " freq", 20, 20000, b.frequency, "Hz"));
        out.push_back(paramDef("g" + n, label + " gain", -18, 18, 0, "dB"));
        // Shelves get no width, so there is no q0 or q7.
        if (b.type == QStringLiteral("pk"))
            out.push_back(paramDef("q" + n, label + " width (Q)", 0.3, 8, 1));
    }
    return out;
}

std::vector<ParamDescriptor> fixedSpecs(AudioFXKind kind)
{
    using K = AudioFXKind;
    // There is no default label, so a compiler that checks switches can point out a kind that was
    // forgotten.
    switch (kind) {
    case K::compressor:
        return {paramDef("threshold", "Threshold", -60, 0, -18, "dB"),
            paramDef("ratio", "Ratio", 1, 20, 3, ":1"), paramDef("attack", "Attack", 0.1, 100, 10, "ms"),
            paramDef("release", "Release", 10, 1000, 150, "ms"), paramDef("knee", "Knee", 0, 12, 6, "dB"),
            paramDef("makeup", "Make-up gain", 0, 24, 4, "dB")};
    case K::limiter:
        return {paramDef("ceiling", "Ceiling", -12, 0, -1, "dB"),
            paramDef("gain", "Input gain", 0, 18, 0, "dB"),
            paramDef("release", "Release", 10, 500, 80, "ms")};
    case K::gate:
        return {paramDef("threshold", "Threshold", -80, -10, -45, "dB"),
            paramDef("range", "Reduction", 0, 80, 40, "dB"), paramDef("attack", "Attack", 0.1, 50, 2, "ms"),
            paramDef("hold", "Hold", 0, 500, 60, "ms"), paramDef("release", "Release", 10, 1000, 150, "ms")};
    case K::deesser:
        return {paramDef("freq", "Frequency", 3000, 12000, 6500, "Hz"),
            paramDef("threshold", "Threshold", -50, 0, -24, "dB"),
            paramDef("amount", "Max reduction", 0, 24, 10, "dB")};
    case K::denoise:
        return {paramDef("amount", "Reduction", 0, 40, 18, "dB"),
            paramDef("sensitivity", "Sensitivity", 0.5, 4, 1.6),
            paramDef("smooth", "Smoothness", 0, 0.95, 0.6)};
    // The frequency is a continuous range whose ends are the two mains standards; the two presets
    // pick those ends.
    case K::hum:
        return {paramDef("freq", "Mains frequency", 50, 60, 60, "Hz"),
            paramDef("harmonics", "Overtones removed", 1, 8, 5), paramDef("q", "Narrowness", 5, 80, 30)};
    case K::reverb:
        return {paramDef("size", "Room size", 0, 1, 0.6), paramDef("damp", "Damping", 0, 1, 0.5),
            paramDef("width", "Width", 0, 1, 1), paramDef("mix", "Mix", 0, 1, 0.25)};
    // Feedback stops at 0.95 because echoes fade only below 1. At the default 0.35 the repeats
    // fall to 0.35, then about 0.12, then about 0.04 of the first.
    case K::delay:
        return {paramDef("time", "Time", 10, 1500, 350, "ms"),
            paramDef("feedback", "Feedback", 0, 0.95, 0.35),
            paramDef("tone", "Tone (darker ←→ brighter)", 1000, 20000, 8000, "Hz"),
            paramDef("mix", "Mix", 0, 1, 0.25)};
    case K::chorus:
        return {paramDef("rate", "Rate", 0.05, 5, 0.8, "Hz"), paramDef("depth", "Depth", 0.5, 12, 4, "ms"),
            paramDef("mix", "Mix", 0, 1, 0.4)};
    // 100 cents make a semitone, so fine tuning spans one semitone either way. Mix starts at 1,
    // unlike the other effects with a mix, since a lower value would let the original pitch sound
    // alongside the shifted one.
    case K::pitch:
        return {paramDef("semitones", "Semitones", -12, 12, 0, "st"),
            paramDef("fine", "Fine tune", -100, 100, 0, "cents"), paramDef("mix", "Mix", 0, 1, 1)};
    case K::eq:
        return eqSpecs();
    // These effects take their parameters from their catalogue entry, not from this table.
    case K::harmonvale:
        return {};
    }
    // Reached only by a value outside the enumeration.
    return {};
}

using Values = QMap<QString, double>;

// Nothing here checks a key against the parameter table, so a misspelt one would go into the map
// unnoticed.
AudioFXPreset preset(const char* name, std::initializer_list<std::pair<const char*, double>> values)
{
    Values m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromUtf8(k), v);
    return {QString::fromUtf8(name), m};
}

// Keys and values must match the kind's parameter table by hand: "Squash" may use a ratio of 10
// because the range runs from 1 to 20. What a preset leaves out, such as the knee there, is simply
// absent from its map.
QList<AudioFXPreset> makePresets(AudioFXKind kind)
{
    using K = AudioFXKind;
    switch (kind) {
    // The digits are band positions: "Voice clarity" lowers 160 and 400 Hz by 2 dB and raises 2500
    // Hz by 3 dB. "Telephone" also sets q3 to 0.8, below the default of 1, for a wider boost
    // around 1000 Hz. "Flat" is empty because the defaults already have no gain.
    case K::eq:
        return {preset("Flat", {}),
            preset(
                "Voice clarity", {{"hp", 80}, {"g1", -2}, {"g2", -2}, {"g4", 3}, {"g5", 2.5}, {"g6", 1.5}}),
            preset("Podcast voice", {{"hp", 70}, {"g0", 2}, {"g2", -3}, {"g4", 2}, {"g5", 3}, {"g7", 1.5}}),
            preset("Warmth", {{"g0", 3}, {"g1", 2}, {"g5", -1.5}, {"g6", -2}}),
            preset("Brighten", {{"g5", 3}, {"g6", 4}, {"g7", 3}}),
            preset("Bass boost", {{"g0", 6}, {"g1", 3}}), preset("Remove rumble", {{"hp", 120}}),
            preset("Telephone", {{"hp", 320}, {"lp", 3.4}, {"g3", 5}, {"q3", 0.8}}),
            preset("AM radio", {{"hp", 200}, {"lp", 5}, {"g4", 4}, {"g3", 3}}),
            preset("Camcorder voice fix", {{"hp", 100}, {"g2", -3}, {"g4", 2.5}, {"g6", 3}}),
            preset("Music: smile curve", {{"g0", 4}, {"g3", -2}, {"g7", 4}})};
    // Make-up gain rises as the settings get heavier, from 3 dB in "Gentle" to 14 dB in "Squash",
    // to restore the level that compression takes away.
    case K::compressor:
        return {preset("Gentle", {{"threshold", -18}, {"ratio", 2}, {"makeup", 3}}),
            preset("Voice leveler",
                {{"threshold", -24}, {"ratio", 4}, {"attack", 5}, {"release", 120}, {"makeup", 8}}),
            preset("Punchy drums",
                {{"threshold", -20}, {"ratio", 4}, {"attack", 25}, {"release", 100}, {"makeup", 5}}),
            preset("Squash", {{"threshold", -35}, {"ratio", 10}, {"attack", 1}, {"makeup", 14}})};
    case K::limiter:
        return {preset("Safety (-1 dB)", {{"ceiling", -1}}), preset("Loud", {{"ceiling", -1}, {"gain", 6}}),
            preset("Broadcast (-2 dB)", {{"ceiling", -2}, {"gain", 2}})};
    case K::gate:
        return {preset("Voice", {{"threshold", -45}, {"range", 30}}),
            preset("Drums", {{"threshold", -30}, {"range", 60}, {"release", 80}}),
            preset("Hard", {{"threshold", -40}, {"range", 80}, {"hold", 120}})};
    // The two voice presets move only the frequency and say nothing about threshold or amount.
    case K::deesser:
        return {preset("Gentle", {{"threshold", -22}, {"amount", 6}}),
            preset("Strong", {{"threshold", -30}, {"amount", 14}}), preset("Female voice", {{"freq", 8000}}),
            preset("Male voice", {{"freq", 5500}})};
    case K::denoise:
        return {preset("Light hiss", {{"amount", 10}, {"sensitivity", 1.3}}),
            preset("Fan or AC noise", {{"amount", 18}, {"sensitivity", 1.8}}),
            preset("Heavy noise", {{"amount", 30}, {"sensitivity", 2.6}, {"smooth", 0.75}})};
    case K::hum:
        return {preset("60 Hz (USA, Canada…)", {{"freq", 60}}),
            preset("50 Hz (Europe, UK, Australia…)", {{"freq", 50}})};
    case K::reverb:
        return {preset("Small room", {{"size", 0.35}, {"damp", 0.6}, {"mix", 0.18}}),
            preset("Hall", {{"size", 0.82}, {"damp", 0.35}, {"mix", 0.3}}),
            preset("Plate", {{"size", 0.6}, {"damp", 0.15}, {"mix", 0.25}}),
            preset("Cathedral", {{"size", 0.97}, {"damp", 0.2}, {"mix", 0.4}})};
    case K::delay:
        return {preset("Slapback", {{"time", 110}, {"feedback", 0.1}, {"mix", 0.25}}),
            preset("Echo", {{"time", 380}, {"feedback", 0.4}, {"mix", 0.3}}),
            preset("Canyon", {{"time", 900}, {"feedback", 0.55}, {"tone", 4000}, {"mix", 0.35}})};
    case K::chorus:
        return {preset("Subtle", {{"depth", 2}, {"mix", 0.25}}),
            preset("Lush", {{"depth", 6}, {"rate", 0.5}, {"mix", 0.5}}),
            preset("Wobble", {{"depth", 10}, {"rate", 3}, {"mix", 0.6}})};
    // Twelve semitones double the frequency; 7 multiply it by about 1.5, and -5 bring it to about
    // 0.75.
    case K::pitch:
        return {preset("Up an octave", {{"semitones", 12}}), preset("Down an octave", {{"semitones", -12}}),
            preset("Chipmunk", {{"semitones", 7}}), preset("Deep voice", {{"semitones", -5}})};
    case K::harmonvale:
        return {};
    }
    return {};
}

} // namespace

QString name(AudioFXKind kind)
{
    return QString::fromUtf8(text(kind).name);
}

QString icon(AudioFXKind kind)
{
    return QString::fromUtf8(text(kind).icon);
}

QString blurb(AudioFXKind kind)
{
    return QString::fromUtf8(text(kind).blurb);
}

const std::vector<ParamDescriptor>& effectDefs(AudioFXKind kind)
{
    // A local static is initialised once even when threads race for the first call, and the
    // returned reference stays valid for the rest of the program. All 12 tables are made together,
    // by casting the index to a kind.
    static const std::array<std::vector<ParamDescriptor>, 12> all = [] {
        std::array<std::vector<ParamDescriptor>, 12> a;
        for (std::size_t k = 0; k < a.size(); ++k)
            a[k] = fixedSpecs(AudioFXKind(k));
        return a;
    }();
    return all[std::size_t(kind)];
}

const QList<AudioFXPreset>& presets(AudioFXKind kind)
{
    // Built in the same way as the parameter tables, and just as dependent on the kinds being
    // numbered without gaps.
    static const std::array<QList<AudioFXPreset>, 12> all = [] {
        std::array<QList<AudioFXPreset>, 12> a;
        for (std::size_t k = 0; k < a.size(); ++k)
            a[k] = makePresets(AudioFXKind(k));
        return a;
    }();
    return all[std::size_t(kind)];
}

const QList<EQBand>& eqBands()
{
    // The equaliser's labels and default frequencies come from here. Adding a band adds parameters
    // by itself, but inserting one before others shifts their keys, and the presets must then be
    // renumbered.
    static const QList<EQBand> bands {
        {QStringLiteral("Low shelf"), 80, QStringLiteral("ls")},
        {QStringLiteral("Low"), 160, QStringLiteral("pk")},
        {QStringLiteral("Low mid"), 400, QStringLiteral("pk")},
        {QStringLiteral("Mid"), 1000, QStringLiteral("pk")},
        {QStringLiteral("Upper mid"), 2500, QStringLiteral("pk")},
        {QStringLiteral("Presence"), 5000, QStringLiteral("pk")},
        {QStringLiteral("Air"), 10000, QStringLiteral("pk")},
        {QStringLiteral("High shelf"), 12000, QStringLiteral("hs")},
    };
    return bands;
}

} // namespace tx
