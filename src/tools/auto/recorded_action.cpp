/*
 * Converts recorded steps, actions and lists of actions to and from JSON, and words a step for
 * display. A step is a variant whose index ties everything together: toJson uses it to pick the
 * case's name, and fromJson turns a name back into an index to pick the reader for that
 * alternative. The order of caseNames() therefore has to match the order of the variant. One
 * fields() overload per case names its members for both directions, and the RecordedActions
 * functions wrap the result as bytes. Stored numbers stay as recorded; label() holds them to the
 * batch ranges only for its text.
 */
#include "tools/auto/recorded_action.h"

#include "audio/audio_catalog.h"
#include "audio/audio_fx_kind_info.h"
#include "editor/quick_transform.h"
#include "effects/transitions.h"
#include "model/json_codec.h"
#include "presets/library.h"
#include "tools/auto/auto_recipe.h"
#include "tools/auto/batch_operations.h"

#include <array>
#include <utility>

namespace tx {

namespace {

const QString harmonvalePrefix = QStringLiteral("harmonvale:");

// Numbers as the JSON library writes them. The steps come from the editor's finite controls, and
// the recorder has no way to refuse a write, so the codec's check for numbers that are not finite
// is not made here.
struct Plain {
    template <class T> static void read(const JsonValue& j, T& out) { fromJson(j, out); }
    static Json write(double v) { return Json(v); }
    static Json write(const QMap<QString, double>& values)
    {
        Json o = Json::object();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            o[it.key().toStdString()] = it.value();
        return o;
    }
};

// A length of time in seconds that an operation can take: from 0 to a day.
struct Seconds : Plain {
    // Checked on reading only, since write comes from Plain. Both bounds are accepted, and this is
    // just an outer limit: a fade of 7200 s is read as it is, and label() then shows it as 10.0 s,
    // the top of the fade range.
    static void read(const JsonValue& j, double& out)
    {
        fromJson(j, out);
        if (out < 0 || out > 86400)
            throw JsonError(QStringLiteral("expected seconds from 0 to 86400"));
    }
};

// A kind with the prefix is looked up in the catalogue by what follows the prefix, any other kind
// among the built-in ones. When the lookup finds nothing the stored kind is returned whole, prefix
// included, so a step always has something to show.
QString catalogueName(const QString& kind, const AudioCatalog& audio)
{
    if (kind.startsWith(harmonvalePrefix)) {
        if (const FXSpec* effectDef = audio.effectDef(kind.mid(harmonvalePrefix.size())))
            return effectDef->name;
        return kind;
    }
    if (const auto k = audioFXKindFromRaw(kind))
        return name(*k);
    return kind;
}

// An unknown name gives an empty optional, which equals none of the keys, so it reaches the last
// line and is shown as recorded.
QString quickLabel(const QString& name)
{
    const std::optional<QuickTransform::Key> key = QuickTransform::fromName(name);
    if (key == QuickTransform::Key::fadeIn)
        return QStringLiteral("Fade in every clip");
    if (key == QuickTransform::Key::fadeOut)
        return QStringLiteral("Fade out every clip");
    if (key == QuickTransform::Key::pictureInPicture)
        return QStringLiteral("Picture-in-picture on every clip");
    return QStringLiteral("Quick ") + name + QStringLiteral(" on every clip");
}

} // namespace

// The payload of each case: its fields in the order written.
template <class V> void fields(V& v, RecAction::BeatSync& c)
{
    // These strings are the keys in stored data, so renaming one stops older recordings from being
    // read. The count is stored without being held to its range: 0 stays 0 in the JSON, while
    // label() passes it through beatEvery, gets 1 and says "on every beat".
    v.req("every", c.every);
    v.req("downbeats", c.downbeats);
}
// A case without members still needs its overload, because reading and writing are instantiated
// for every alternative of the variant.
template <class V> void fields(V&, RecAction::SceneDetect&)
{
}
template <class V> void fields(V& v, RecAction::SilenceCut& c)
{
    v.req("threshold", c.threshold, Plain {});
}
template <class V> void fields(V&, RecAction::AutoEnhance&)
{
}
template <class V> void fields(V& v, RecAction::AutoEdit& c)
{
    v.req("recipe", c.recipe);
}
template <class V> void fields(V& v, RecAction::EffectOnAll& c)
{
    v.req("preset", c.preset);
}
template <class V> void fields(V& v, RecAction::TransitionOnAllCuts& c)
{
    v.req("preset", c.preset);
    v.req("duration", c.duration, Seconds {});
}
template <class V> void fields(V& v, RecAction::Title& c)
{
    v.req("template", c.templateName);
    v.req("text", c.text);
    v.req("atEnd", c.atEnd);
}
template <class V> void fields(V& v, RecAction::NormalizeAll& c)
{
    v.req("target", c.target);
}
template <class V> void fields(V& v, RecAction::AudioFXOnAll& c)
{
    v.req("kind", c.kind);
    v.req("params", c.params, Plain {});
}
template <class V> void fields(V&, RecAction::DetachAllAudio&)
{
}
template <class V> void fields(V& v, RecAction::FadeEnds& c)
{
    v.req("seconds", c.seconds, Seconds {});
}
template <class V> void fields(V& v, RecAction::QuickOnAll& c)
{
    v.req("key", c.key);
}

namespace {

// Starts from a default-made payload of the I-th alternative, fills it from the JSON and returns
// it as a step holding that alternative.
template <std::size_t I> RecAction::Step readCase(const JsonValue& j)
{
    std::variant_alternative_t<I, RecAction::Step> c;
    jsonfields::readFields(j, c);
    return c;
}

// The alternative's type has to be known at compile time, but the index comes from a key found at
// run time. A table with one readCase per alternative, in variant order, bridges the two.
template <std::size_t... I> auto caseReaders(std::index_sequence<I...>)
{
    return std::array<RecAction::Step (*)(const JsonValue&), sizeof...(I)> {&readCase<I>...};
}

} // namespace

// A step: an object whose one member named by a case holds that case's payload; members with
// other names are passed over.
Json toJson(const RecAction& a)
{
    Json o = Json::object();
    std::visit(
        [&o, &a](const auto& c) {
            // The index picks the key: a step at index 2 is stored under "silenceCut", whatever
            // type it holds, so a name out of place would label the payload as another case.
            o[RecAction::caseNames()[qsizetype(a.step.index())].toStdString()] = jsonfields::writeFields(c);
        },
        a.step);
    return o;
}

void fromJson(const JsonValue& j, RecAction& out)
{
    if (!j.is_object())
        throw JsonError(QStringLiteral("expected an object"));
    const JsonValue* payload = nullptr;
    qsizetype index = -1;
    // The loop goes on after a match so that a second case name is noticed and refused instead of
    // one of the two being picked silently. With the members "note" and "fadeEnds", the first
    // gives -1 and is skipped, the second gives index 11.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const qsizetype i = RecAction::caseNames().indexOf(QString::fromStdString(it.key()));
        if (i < 0)
            continue;
        if (payload)
            throw JsonError(QStringLiteral("a step names two cases"));
        payload = &it.value();
        index = i;
    }
    if (!payload)
        throw JsonError(QStringLiteral("a step names no known case"));
    // Built once, on first use. The index comes from caseNames(), so that list must not be longer
    // than the variant, or the lookup would run past the end of the table.
    static const auto readers = caseReaders(std::make_index_sequence<std::variant_size_v<RecAction::Step>>());
    try {
        // Assigned only once the reader has returned, so a payload that is refused leaves the old
        // step in place.
        out.step = readers[std::size_t(index)](*payload);
    } catch (JsonError& e) {
        // Puts the case's name in front of the error's key path, then rethrows the same object,
        // which was caught by reference and so carries the change.
        e.prependKey(RecAction::caseNames()[index]);
        throw;
    }
}

template <class V> void fields(V& v, RecordedAction& a)
{
    v.req("id", a.id);
    v.req("name", a.name);
    v.req("steps", a.steps);
}

TX_JSON_FIELDS(RecordedAction)

const QList<QString>& RecAction::caseNames()
{
    // A new case goes in at the same position here as in the variant, and needs a fields()
    // overload and a branch in label().
    static const QList<QString> names {QStringLiteral("beatSync"), QStringLiteral("sceneDetect"),
        QStringLiteral("silenceCut"), QStringLiteral("autoEnhance"), QStringLiteral("autoEdit"),
        QStringLiteral("effectOnAll"), QStringLiteral("transitionOnAllCuts"), QStringLiteral("title"),
        QStringLiteral("normalizeAll"), QStringLiteral("audioFXOnAll"), QStringLiteral("detachAllAudio"),
        QStringLiteral("fadeEnds"), QStringLiteral("quickOnAll")};
    return names;
}

QString RecAction::label(const AudioCatalog& audio) const
{
    // QString::asprintf formats in the C locale: "-45" and "1.0" whatever the user's region.
    return std::visit(
        [&audio](const auto& c) -> QString {
            using C = std::decay_t<decltype(c)>;
            // The branches must be if constexpr: the lambda is compiled once per payload type, and
            // a plain if would demand members such as downbeats from all of them.
            if constexpr (std::is_same_v<C, BeatSync>) {
                if (c.downbeats)
                    return QStringLiteral("Beat Sync on strong beats");
                // The numbers as the replay uses them.
                const std::int64_t every = BatchRange::beatEvery(c.every);
                if (every == 1)
                    return QStringLiteral("Beat Sync on every beat");
                return QStringLiteral("Beat Sync every %1 beats").arg(every);
            } else if constexpr (std::is_same_v<C, SceneDetect>) {
                return QStringLiteral("Scene Detect");
            } else if constexpr (std::is_same_v<C, SilenceCut>) {
                // Held to the range first, so a stored -60 reads "Silence Cut (-45 dB)".
                return QString::asprintf(
                    "Silence Cut (%.0f dB)", BatchRange::silenceThreshold().clamped(c.threshold));
            } else if constexpr (std::is_same_v<C, AutoEnhance>) {
                return QStringLiteral("Auto Enhance");
            } else if constexpr (std::is_same_v<C, AutoEdit>) {
                // Recipes and presets are looked up each time the label is made; one that is not
                // found is shown by its stored identifier.
                const auto recipe = AutoRecipes::find(c.recipe);
                return QStringLiteral("Auto Edit: ") + (recipe ? recipe->name : c.recipe);
            } else if constexpr (std::is_same_v<C, EffectOnAll>) {
                const Preset* preset = Library::find(c.preset);
                return QStringLiteral("Effect on every clip: ") + (preset ? preset->name : c.preset);
            } else if constexpr (std::is_same_v<C, TransitionOnAllCuts>) {
                const TransitionPreset* preset = Transitions::findPreset(c.preset.toStdString());
                return QStringLiteral("Transition on every cut: ")
                    + (preset ? QString::fromStdString(preset->name) : c.preset);
            } else if constexpr (std::is_same_v<C, Title>) {
                // Joined with + and not through arg(), so a "%1" typed in the title's text stays
                // as it is.
                return (c.atEnd ? QStringLiteral("Ending") : QStringLiteral("Opening"))
                    + QStringLiteral(" title (") + c.templateName + QStringLiteral("): ") + c.text;
            } else if constexpr (std::is_same_v<C, NormalizeAll>) {
                return QStringLiteral("Normalize all: ") + c.target;
            } else if constexpr (std::is_same_v<C, AudioFXOnAll>) {
                return QStringLiteral("Audio effect on every clip: ") + catalogueName(c.kind, audio);
            } else if constexpr (std::is_same_v<C, DetachAllAudio>) {
                return QStringLiteral("Separate all video sound");
            } else if constexpr (std::is_same_v<C, QuickOnAll>) {
                return quickLabel(c.key);
            } else {
                // FadeEnds is what remains here. A new case without its own branch would also land
                // here, and would fail to compile unless it has a seconds member.
                return QString::asprintf(
                    "Fade in and out (%.1f s)", BatchRange::fadeSeconds().clamped(c.seconds));
            }
        },
        step);
}

namespace RecordedActions {

QByteArray encodeStep(const RecAction& step)
{
    // Writes the bare step, an object with the case's name as its one key, without the id and name
    // that encode() stores around a list of steps.
    return dumpJsonEscapingSlashes(toJson(step));
}

std::optional<RecAction> decodeStep(const QByteArray& json)
{
    return tryDecodeJson<RecAction>(json);
}

QByteArray encode(const RecordedAction& action)
{
    return dumpJsonEscapingSlashes(toJson(action));
}

std::optional<RecordedAction> decode(const QByteArray& json)
{
    return tryDecodeJson<RecordedAction>(json);
}

QByteArray encodeLibrary(const QList<RecordedAction>& actions)
{
    return dumpJsonEscapingSlashes(toJson(actions));
}

std::optional<QList<RecordedAction>> decodeLibrary(const QByteArray& json)
{
    // Reads the same list type that encodeLibrary writes, with no wrapper object around it, so the
    // two have to change together.
    return tryDecodeJson<QList<RecordedAction>>(json);
}

} // namespace RecordedActions

} // namespace tx
