#include "tools/auto/recorded_action.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/hvfx.h"
#include "editor/quick_transform.h"
#include "effects/transitions.h"
#include "presets/library.h"
#include "tools/auto/auto_recipe.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tx {

namespace {

using Json = nlohmann::ordered_json;
using JsonValue = nlohmann::json;

const QString harmonvalePrefix = QStringLiteral("harmonvale:");

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString text(const JsonValue& j)
{
    return QString::fromStdString(j.get<std::string>());
}

// The readers of one payload field: none when the member is missing or of another JSON type.
std::optional<QString> stringField(const JsonValue& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return text(*it);
}

// A finite number: an overflowing literal such as 1e999 reads as infinity and is refused.
std::optional<double> doubleField(const JsonValue& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A length of time in seconds that an operation can take: from 0 to a day.
std::optional<double> secondsField(const JsonValue& o, const char* key)
{
    const auto v = doubleField(o, key);
    return v && *v >= 0 && *v <= 86400 ? v : std::nullopt;
}

std::optional<bool> boolField(const JsonValue& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// A number with no fractional part that fits 64 signed bits ("4" and "4.0", not "4.5").
std::optional<std::int64_t> integerField(const JsonValue& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end())
        return std::nullopt;
    // Asked first: an unsigned number also counts as an integer, and 2^63 would wrap to -2^63.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return std::nullopt;
        return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<QMap<QString, double>> numberMap(const JsonValue& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_object())
        return std::nullopt;
    QMap<QString, double> out;
    for (const auto& [k, v] : it->items()) {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            return std::nullopt;
        out.insert(QString::fromStdString(k), v.get<double>());
    }
    return out;
}

Json payload(const RecAction::Step& step)
{
    Json o = Json::object();
    std::visit(
        [&o](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, RecAction::BeatSync>) {
                o["every"] = c.every;
                o["downbeats"] = c.downbeats;
            } else if constexpr (std::is_same_v<C, RecAction::SilenceCut>) {
                o["threshold"] = c.threshold;
            } else if constexpr (std::is_same_v<C, RecAction::AutoEdit>) {
                o["recipe"] = utf8(c.recipe);
            } else if constexpr (std::is_same_v<C, RecAction::EffectOnAll>) {
                o["preset"] = utf8(c.preset);
            } else if constexpr (std::is_same_v<C, RecAction::TransitionOnAllCuts>) {
                o["preset"] = utf8(c.preset);
                o["duration"] = c.duration;
            } else if constexpr (std::is_same_v<C, RecAction::Title>) {
                o["template"] = utf8(c.templateName);
                o["text"] = utf8(c.text);
                o["atEnd"] = c.atEnd;
            } else if constexpr (std::is_same_v<C, RecAction::NormalizeAll>) {
                o["target"] = utf8(c.target);
            } else if constexpr (std::is_same_v<C, RecAction::AudioFXOnAll>) {
                o["kind"] = utf8(c.kind);
                Json params = Json::object();
                for (auto it = c.params.begin(); it != c.params.end(); ++it)
                    params[utf8(it.key())] = it.value();
                o["params"] = params;
            } else if constexpr (std::is_same_v<C, RecAction::FadeEnds>) {
                o["seconds"] = c.seconds;
            } else if constexpr (std::is_same_v<C, RecAction::QuickOnAll>) {
                o["key"] = utf8(c.key);
            }
        },
        step);
    return o;
}

Json stepJson(const RecAction& step)
{
    Json o = Json::object();
    o[utf8(RecAction::caseNames()[qsizetype(step.step.index())])] = payload(step.step);
    return o;
}

// The payload of case `index` read from its object; none when a field is missing or mistyped.
std::optional<RecAction> readCase(std::size_t index, const JsonValue& o)
{
    switch (index) {
    case 0: {
        const auto every = integerField(o, "every");
        const auto downbeats = boolField(o, "downbeats");
        if (!every || !downbeats)
            return std::nullopt;
        return RecAction::BeatSync {*every, *downbeats};
    }
    case 1:
        return RecAction::SceneDetect {};
    case 2:
        if (const auto t = doubleField(o, "threshold"))
            return RecAction::SilenceCut {*t};
        return std::nullopt;
    case 3:
        return RecAction::AutoEnhance {};
    case 4:
        if (const auto r = stringField(o, "recipe"))
            return RecAction::AutoEdit {*r};
        return std::nullopt;
    case 5:
        if (const auto p = stringField(o, "preset"))
            return RecAction::EffectOnAll {*p};
        return std::nullopt;
    case 6: {
        const auto preset = stringField(o, "preset");
        const auto duration = secondsField(o, "duration");
        if (!preset || !duration)
            return std::nullopt;
        return RecAction::TransitionOnAllCuts {*preset, *duration};
    }
    case 7: {
        const auto templateName = stringField(o, "template");
        const auto body = stringField(o, "text");
        const auto atEnd = boolField(o, "atEnd");
        if (!templateName || !body || !atEnd)
            return std::nullopt;
        return RecAction::Title {*templateName, *body, *atEnd};
    }
    case 8:
        if (const auto t = stringField(o, "target"))
            return RecAction::NormalizeAll {*t};
        return std::nullopt;
    case 9: {
        const auto kind = stringField(o, "kind");
        const auto params = numberMap(o, "params");
        if (!kind || !params)
            return std::nullopt;
        return RecAction::AudioFXOnAll {*kind, *params};
    }
    case 10:
        return RecAction::DetachAllAudio {};
    case 11:
        if (const auto s = secondsField(o, "seconds"))
            return RecAction::FadeEnds {*s};
        return std::nullopt;
    case 12:
        if (const auto key = stringField(o, "key"))
            return RecAction::QuickOnAll {*key};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<RecAction> readStep(const JsonValue& j)
{
    if (!j.is_object())
        return std::nullopt;
    // Exactly one member must name a case; members with other names are passed over.
    std::optional<std::size_t> found;
    const JsonValue* value = nullptr;
    for (const auto& [key, v] : j.items()) {
        const qsizetype index = RecAction::caseNames().indexOf(QString::fromStdString(key));
        if (index < 0)
            continue;
        if (found)
            return std::nullopt;
        found = std::size_t(index);
        value = &v;
    }
    if (!found || !value->is_object())
        return std::nullopt;
    return readCase(*found, *value);
}

Json actionJson(const RecordedAction& a)
{
    Json o = Json::object();
    o["id"] = utf8(a.id.toString(QUuid::WithoutBraces).toUpper());
    o["name"] = utf8(a.name);
    Json steps = Json::array();
    for (const RecAction& s : a.steps)
        steps.push_back(stepJson(s));
    o["steps"] = steps;
    return o;
}

std::optional<RecordedAction> readAction(const JsonValue& j)
{
    if (!j.is_object())
        return std::nullopt;
    const auto id = stringField(j, "id");
    const auto name = stringField(j, "name");
    const auto steps = j.find("steps");
    // The canonical 36-character form only: no braces, no URN.
    if (!id || id->size() != 36 || !name || steps == j.end() || !steps->is_array())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(*id);
    if (uuid.isNull() && *id != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    RecordedAction a {uuid, *name, {}};
    for (const JsonValue& s : *steps) {
        const auto step = readStep(s);
        if (!step)
            return std::nullopt;
        a.steps.append(*step);
    }
    return a;
}

// Compact UTF-8, with "\/" for every "/": a slash can only stand inside a string in JSON text, so
// replacing every one of them escapes exactly those in strings.
QByteArray written(const Json& j)
{
    const std::string dumped = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QByteArray out;
    out.reserve(qsizetype(dumped.size()));
    for (char ch : dumped) {
        if (ch == '/')
            out.append('\\');
        out.append(ch);
    }
    return out;
}

std::optional<JsonValue> parsed(const QByteArray& bytes)
{
    JsonValue j = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

QString catalogueName(const QString& kind)
{
    if (kind.startsWith(harmonvalePrefix)) {
        if (const FXSpec* effectDef = HVFX::effectDef(kind.mid(harmonvalePrefix.size())))
            return effectDef->name;
        return kind;
    }
    if (const auto k = audioFXKindFromRaw(kind))
        return name(*k);
    return kind;
}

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

const QList<QString>& RecAction::caseNames()
{
    static const QList<QString> names {QStringLiteral("beatSync"), QStringLiteral("sceneDetect"),
        QStringLiteral("silenceCut"), QStringLiteral("autoEnhance"), QStringLiteral("autoEdit"),
        QStringLiteral("effectOnAll"), QStringLiteral("transitionOnAllCuts"), QStringLiteral("title"),
        QStringLiteral("normalizeAll"), QStringLiteral("audioFXOnAll"), QStringLiteral("detachAllAudio"),
        QStringLiteral("fadeEnds"), QStringLiteral("quickOnAll")};
    return names;
}

QString RecAction::label() const
{
    // QString::asprintf formats in the C locale: "-45" and "1.0" whatever the user's region.
    return std::visit(
        [](const auto& c) -> QString {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, BeatSync>) {
                if (c.downbeats)
                    return QStringLiteral("Beat Sync on strong beats");
                if (c.every == 1)
                    return QStringLiteral("Beat Sync on every beat");
                return QStringLiteral("Beat Sync every %1 beats").arg(c.every);
            } else if constexpr (std::is_same_v<C, SceneDetect>) {
                return QStringLiteral("Scene Detect");
            } else if constexpr (std::is_same_v<C, SilenceCut>) {
                return QString::asprintf("Silence Cut (%.0f dB)", c.threshold);
            } else if constexpr (std::is_same_v<C, AutoEnhance>) {
                return QStringLiteral("Auto Enhance");
            } else if constexpr (std::is_same_v<C, AutoEdit>) {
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
                return (c.atEnd ? QStringLiteral("Ending") : QStringLiteral("Opening"))
                    + QStringLiteral(" title (") + c.templateName + QStringLiteral("): ") + c.text;
            } else if constexpr (std::is_same_v<C, NormalizeAll>) {
                return QStringLiteral("Normalize all: ") + c.target;
            } else if constexpr (std::is_same_v<C, AudioFXOnAll>) {
                return QStringLiteral("Audio effect on every clip: ") + catalogueName(c.kind);
            } else if constexpr (std::is_same_v<C, DetachAllAudio>) {
                return QStringLiteral("Separate all video sound");
            } else if constexpr (std::is_same_v<C, QuickOnAll>) {
                return quickLabel(c.key);
            } else {
                return QString::asprintf("Fade in and out (%.1f s)", c.seconds);
            }
        },
        step);
}

namespace RecordedActions {

QByteArray encodeStep(const RecAction& step)
{
    return written(stepJson(step));
}

std::optional<RecAction> decodeStep(const QByteArray& json)
{
    const auto j = parsed(json);
    return j ? readStep(*j) : std::nullopt;
}

QByteArray encode(const RecordedAction& action)
{
    return written(actionJson(action));
}

std::optional<RecordedAction> decode(const QByteArray& json)
{
    const auto j = parsed(json);
    return j ? readAction(*j) : std::nullopt;
}

QByteArray encodeLibrary(const QList<RecordedAction>& actions)
{
    Json array = Json::array();
    for (const RecordedAction& a : actions)
        array.push_back(actionJson(a));
    return written(array);
}

std::optional<QList<RecordedAction>> decodeLibrary(const QByteArray& json)
{
    const auto j = parsed(json);
    if (!j || !j->is_array())
        return std::nullopt;
    QList<RecordedAction> out;
    for (const JsonValue& a : *j) {
        const auto action = readAction(a);
        if (!action)
            return std::nullopt;
        out.append(*action);
    }
    return out;
}

} // namespace RecordedActions

} // namespace tx
