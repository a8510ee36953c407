#include "model/document_json.h"

#include "model/json_fields.h"

#include <cmath>
#include <limits>

namespace tx {

using namespace jsonfields;

void JsonError::prependKey(const QString& key)
{
    path_.prepend(key);
    update();
}

void JsonError::prependIndex(qsizetype index)
{
    path_.prepend(QStringLiteral("[%1]").arg(index));
    update();
}

QString JsonError::path() const
{
    QString out;
    for (const QString& seg : path_) {
        if (!out.isEmpty() && !seg.startsWith(QLatin1Char('[')))
            out += QLatin1Char('.');
        out += seg;
    }
    return out;
}

QString JsonError::message() const
{
    return path_.isEmpty() ? problem_ : path() + QStringLiteral(": ") + problem_;
}

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// ---- leaves ----

Json toJson(double v)
{
    if (!std::isfinite(v))
        throw JsonError(QStringLiteral("a number that is not finite cannot be written"));
    return Json(v);
}

Json toJson(std::int64_t v)
{
    return Json(v);
}

Json toJson(bool v)
{
    return Json(v);
}

Json toJson(const QString& v)
{
    return Json(v.toStdString());
}

Json toJson(const QUuid& v)
{
    return Json(v.toString(QUuid::WithoutBraces).toUpper().toStdString());
}

void fromJson(const JsonValue& j, double& out)
{
    if (!j.is_number())
        throw JsonError(QStringLiteral("expected a number"));
    out = j.get<double>();
}

void fromJson(const JsonValue& j, std::int64_t& out)
{
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw JsonError(QStringLiteral("whole number out of range"));
        out = std::int64_t(u);
        return;
    }
    if (j.is_number_integer()) {
        out = j.get<std::int64_t>();
        return;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d))
            throw JsonError(QStringLiteral("expected a whole number"));
        // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw JsonError(QStringLiteral("whole number out of range"));
        out = std::int64_t(d);
        return;
    }
    throw JsonError(QStringLiteral("expected a whole number"));
}

void fromJson(const JsonValue& j, bool& out)
{
    if (!j.is_boolean())
        throw JsonError(QStringLiteral("expected true or false"));
    out = j.get<bool>();
}

void fromJson(const JsonValue& j, QString& out)
{
    if (!j.is_string())
        throw JsonError(QStringLiteral("expected a string"));
    out = QString::fromStdString(j.get_ref<const std::string&>());
}

void fromJson(const JsonValue& j, QUuid& out)
{
    QString text;
    fromJson(j, text);
    bool ok = text.size() == 36;
    for (qsizetype i = 0; ok && i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        ok = dash ? text[i] == u'-' : isHex(text[i]);
    }
    if (!ok)
        throw JsonError(QStringLiteral("\"%1\" is not a valid identifier").arg(text));
    out = QUuid::fromString(text);
}

// ---- enumerations ----

Json toJson(TrackKind v)
{
    return toJson(rawValue(v));
}
Json toJson(BlendMode v)
{
    return toJson(rawValue(v));
}
Json toJson(KeySettings::Mode v)
{
    return toJson(rawValue(v));
}
Json toJson(MaskSettings::Shape v)
{
    return toJson(rawValue(v));
}
Json toJson(Clip::ClipKind v)
{
    return toJson(rawValue(v));
}
Json toJson(AudioFXKind v)
{
    return toJson(rawValue(v));
}

void fromJson(const JsonValue& j, TrackKind& out)
{
    readEnum(j, out, &trackKindFromRaw);
}
void fromJson(const JsonValue& j, BlendMode& out)
{
    readEnum(j, out, &blendModeFromRaw);
}
void fromJson(const JsonValue& j, KeySettings::Mode& out)
{
    readEnum(j, out, &keyModeFromRaw);
}
void fromJson(const JsonValue& j, MaskSettings::Shape& out)
{
    readEnum(j, out, &maskShapeFromRaw);
}
void fromJson(const JsonValue& j, Clip::ClipKind& out)
{
    readEnum(j, out, &clipKindFromRaw);
}
void fromJson(const JsonValue& j, AudioFXKind& out)
{
    readEnum(j, out, &audioFXKindFromRaw);
}

// ---- keyframed values and clip settings ----

Json toJson(const Keyframed::Key& v)
{
    Json o = Json::object();
    put(o, "t", v.t);
    put(o, "v", v.v);
    put(o, "smooth", v.smooth);
    return o;
}

void fromJson(const JsonValue& j, Keyframed::Key& out)
{
    object(j);
    req(j, "t", out.t);
    req(j, "v", out.v);
    req(j, "smooth", out.smooth);
}

Json toJson(const Keyframed& v)
{
    Json o = Json::object();
    put(o, "value", v.value);
    put(o, "keys", v.keys);
    return o;
}

void fromJson(const JsonValue& j, Keyframed& out)
{
    object(j);
    req(j, "value", out.value);
    req(j, "keys", out.keys);
}

Json toJson(const RGBA& v)
{
    Json o = Json::object();
    put(o, "r", v.r);
    put(o, "g", v.g);
    put(o, "b", v.b);
    put(o, "a", v.a);
    return o;
}

void fromJson(const JsonValue& j, RGBA& out)
{
    object(j);
    req(j, "r", out.r);
    req(j, "g", out.g);
    req(j, "b", out.b);
    req(j, "a", out.a);
}

Json toJson(const EffectInstance& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    put(o, "presetID", v.presetID);
    put(o, "engine", v.engine);
    put(o, "params", v.params);
    put(o, "enabled", v.enabled);
    put(o, "mix", v.mix);
    return o;
}

void fromJson(const JsonValue& j, EffectInstance& out)
{
    object(j);
    req(j, "id", out.id);
    req(j, "presetID", out.presetID);
    req(j, "engine", out.engine);
    req(j, "params", out.params);
    req(j, "enabled", out.enabled);
    req(j, "mix", out.mix);
}

Json toJson(const TransitionInstance& v)
{
    Json o = Json::object();
    put(o, "presetID", v.presetID);
    put(o, "engine", v.engine);
    put(o, "duration", v.duration);
    put(o, "params", v.params);
    return o;
}

void fromJson(const JsonValue& j, TransitionInstance& out)
{
    object(j);
    req(j, "presetID", out.presetID);
    req(j, "engine", out.engine);
    req(j, "duration", out.duration);
    req(j, "params", out.params);
}

Json toJson(const ClipTransform& v)
{
    Json o = Json::object();
    put(o, "x", v.x);
    put(o, "y", v.y);
    put(o, "scale", v.scale);
    put(o, "rotation", v.rotation);
    put(o, "opacity", v.opacity);
    return o;
}

void fromJson(const JsonValue& j, ClipTransform& out)
{
    object(j);
    req(j, "x", out.x);
    req(j, "y", out.y);
    req(j, "scale", out.scale);
    req(j, "rotation", out.rotation);
    req(j, "opacity", out.opacity);
}

Json toJson(const KeySettings& v)
{
    Json o = Json::object();
    put(o, "enabled", v.enabled);
    put(o, "mode", v.mode);
    put(o, "hue", v.hue);
    put(o, "tolerance", v.tolerance);
    put(o, "softness", v.softness);
    put(o, "spill", v.spill);
    put(o, "lumaLow", v.lumaLow);
    put(o, "lumaHigh", v.lumaHigh);
    return o;
}

void fromJson(const JsonValue& j, KeySettings& out)
{
    object(j);
    req(j, "enabled", out.enabled);
    req(j, "mode", out.mode);
    req(j, "hue", out.hue);
    req(j, "tolerance", out.tolerance);
    req(j, "softness", out.softness);
    req(j, "spill", out.spill);
    req(j, "lumaLow", out.lumaLow);
    req(j, "lumaHigh", out.lumaHigh);
}

Json toJson(const MaskSettings& v)
{
    Json o = Json::object();
    put(o, "enabled", v.enabled);
    put(o, "shape", v.shape);
    put(o, "cx", v.cx);
    put(o, "cy", v.cy);
    put(o, "w", v.w);
    put(o, "h", v.h);
    put(o, "feather", v.feather);
    put(o, "invert", v.invert);
    putOpt(o, "corner", v.corner);
    putOpt(o, "border", v.border);
    putOpt(o, "borderColor", v.borderColor);
    putOpt(o, "edge", v.edge);
    return o;
}

void fromJson(const JsonValue& j, MaskSettings& out)
{
    object(j);
    req(j, "enabled", out.enabled);
    req(j, "shape", out.shape);
    req(j, "cx", out.cx);
    req(j, "cy", out.cy);
    req(j, "w", out.w);
    req(j, "h", out.h);
    req(j, "feather", out.feather);
    req(j, "invert", out.invert);
    opt(j, "corner", out.corner);
    opt(j, "border", out.border);
    opt(j, "borderColor", out.borderColor);
    opt(j, "edge", out.edge);
}

Json toJson(const TitleSettings& v)
{
    Json o = Json::object();
    put(o, "text", v.text);
    put(o, "font", v.font);
    put(o, "size", v.size);
    put(o, "weight", v.weight);
    put(o, "color", v.color);
    put(o, "outline", v.outline);
    put(o, "shadow", v.shadow);
    put(o, "align", v.align);
    putOpt(o, "background", v.background);
    return o;
}

void fromJson(const JsonValue& j, TitleSettings& out)
{
    object(j);
    req(j, "text", out.text);
    req(j, "font", out.font);
    req(j, "size", out.size);
    req(j, "weight", out.weight);
    req(j, "color", out.color);
    req(j, "outline", out.outline);
    req(j, "shadow", out.shadow);
    req(j, "align", out.align);
    opt(j, "background", out.background);
}

Json toJson(const AudioFX& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    put(o, "kind", v.kind);
    put(o, "enabled", v.enabled);
    put(o, "params", v.params);
    putOpt(o, "harmonvale", v.harmonvale);
    return o;
}

void fromJson(const JsonValue& j, AudioFX& out)
{
    object(j);
    req(j, "id", out.id);
    req(j, "kind", out.kind);
    req(j, "enabled", out.enabled);
    req(j, "params", out.params);
    opt(j, "harmonvale", out.harmonvale);
}

Json toJson(const SpeedPoint& v)
{
    Json o = Json::object();
    put(o, "x", v.x);
    put(o, "s", v.s);
    return o;
}

void fromJson(const JsonValue& j, SpeedPoint& out)
{
    object(j);
    req(j, "x", out.x);
    req(j, "s", out.s);
}

Json toJson(const MediaRef& v)
{
    Json o = Json::object();
    putOpt(o, "mediaID", v.mediaID);
    put(o, "inPoint", v.inPoint);
    put(o, "speed", v.speed);
    putOpt(o, "speedCurve", v.speedCurve);
    return o;
}

void fromJson(const JsonValue& j, MediaRef& out)
{
    object(j);
    opt(j, "mediaID", out.mediaID);
    req(j, "inPoint", out.inPoint);
    req(j, "speed", out.speed);
    opt(j, "speedCurve", out.speedCurve);
}

// ---- text ----

QByteArray dumpJson(const Json& j, JsonStyle style)
{
    std::string text;
    if (style == JsonStyle::sortedPretty) {
        // JsonValue keeps object members in a std::map, so the conversion sorts them.
        const JsonValue sorted(j);
        text = sorted.dump(2);
    } else {
        text = j.dump();
    }
    return QByteArray::fromStdString(text);
}

JsonValue parseJson(const QByteArray& data)
{
    try {
        return JsonValue::parse(data.constBegin(), data.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double ("1e400"), which the parser reports
        // as out of range rather than as a parse error.
        throw JsonError(QStringLiteral("not valid JSON (%1)").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace tx
