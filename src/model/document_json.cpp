/*
 * Converts the project's model types to and from JSON, throwing a JsonError that names the place
 * of a bad value. Leaf overloads check the JSON type strictly, enumerations travel as their raw
 * strings, and structs are described by one fields() template each, which serves reading and
 * writing alike. The container helpers and the reader and writer classes work through untyped
 * pointers and callbacks. Each level that catches a JsonError adds its own key or index and
 * rethrows, so the path grows from the inside out.
 */
#include "model/document_json.h"

#include "model/json_codec.h"

#include <cmath>
#include <limits>

namespace tx {

using namespace jsonfields;

// Goes to the front because the innermost level reports first: "t" is followed by "[2]" and then
// "keys".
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
        // An index attaches without a dot, so the segments keys, [2] and t read "keys[2].t".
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
    // JSON has no literal for NaN or infinity, so the write fails here rather than losing the
    // value.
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
    // Without braces the text is 36 characters long, the only length the reader accepts.
    return Json(v.toString(QUuid::WithoutBraces).toUpper().toStdString());
}

void fromJson(const JsonValue& j, double& out)
{
    // Whole numbers are accepted too, so 5 reads as 5.0; beyond 2^53 the conversion may round.
    if (!j.is_number())
        throw JsonError(QStringLiteral("expected a number"));
    // get_ptr rather than get<>: same values, far less template code to compile.
    if (const auto* d = j.get_ptr<const double*>())
        out = *d;
    else if (const auto* i = j.get_ptr<const std::int64_t*>())
        out = double(*i);
    else
        out = double(*j.get_ptr<const std::uint64_t*>());
}

void fromJson(const JsonValue& j, std::int64_t& out)
{
    // Tested first because is_number_integer() is also true for unsigned values, which need their
    // own upper bound: 2^63 would not fit.
    if (j.is_number_unsigned()) {
        const auto u = *j.get_ptr<const std::uint64_t*>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw JsonError(QStringLiteral("whole number out of range"));
        out = std::int64_t(u);
        return;
    }
    if (j.is_number_integer()) {
        out = *j.get_ptr<const std::int64_t*>();
        return;
    }
    if (j.is_number_float()) {
        const double d = *j.get_ptr<const double*>();
        // A whole number in float form passes, so 3.0 reads as 3 while 3.5 is refused.
        if (!std::isfinite(d) || d != std::trunc(d))
            throw JsonError(QStringLiteral("expected a whole number"));
        // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw JsonError(QStringLiteral("whole number out of range"));
        // The range check has to come before this cast, as converting a double outside the
        // target's range is undefined behaviour.
        out = std::int64_t(d);
        return;
    }
    throw JsonError(QStringLiteral("expected a whole number"));
}

void fromJson(const JsonValue& j, bool& out)
{
    if (!j.is_boolean())
        throw JsonError(QStringLiteral("expected true or false"));
    out = *j.get_ptr<const bool*>();
}

void fromJson(const JsonValue& j, QString& out)
{
    if (!j.is_string())
        throw JsonError(QStringLiteral("expected a string"));
    out = QString::fromStdString(*j.get_ptr<const std::string*>());
}

void fromJson(const JsonValue& j, QUuid& out)
{
    QString text;
    fromJson(j, text);
    // Checks the 8-4-4-4-12 layout by hand, since QUuid::fromString() also takes braces and
    // answers malformed text with a null id instead of an error. Both letter cases pass, and so
    // does an id of all zeros.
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
    // Storing the string keeps files independent of the enumerators' numeric values, but makes
    // each raw string part of the file format.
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

// ---- lists and maps ----

namespace jsoncontainers {

// items and write hide the list's type, so one loop serves different element types; write must
// know the type behind the pointer. An empty list gives [].
Json writeArray(const void* items, qsizetype count, WriteItem write)
{
    Json out = Json::array();
    for (qsizetype i = 0; i < count; ++i) {
        try {
            out.push_back(write(items, i));
        } catch (JsonError& e) {
            // Edits the exception in flight; the bare throw passes that same object on.
            e.prependIndex(i);
            throw;
        }
    }
    return out;
}

qsizetype arraySize(const JsonValue& j)
{
    if (!j.is_array())
        throw JsonError(QStringLiteral("expected an array"));
    return qsizetype(j.size());
}

// Elements before a failing one have already been handed to read, so list may be partly filled
// when this throws.
void readArray(const JsonValue& j, void* list, ReadItem read)
{
    const qsizetype size = arraySize(j);
    for (qsizetype i = 0; i < size; ++i) {
        try {
            read(j[std::size_t(i)], list);
        } catch (JsonError& e) {
            e.prependIndex(i);
            throw;
        }
    }
}

void writeMember(Json& obj, const QString& key, const void* value, WriteValue write)
{
    try {
        // The right side is evaluated before obj[...] creates the member, so a failed write leaves
        // no empty entry behind.
        obj[key.toStdString()] = write(value);
    } catch (JsonError& e) {
        e.prependKey(key);
        throw;
    }
}

void readMembers(const JsonValue& j, void* map, ReadMember read)
{
    if (!j.is_object())
        throw JsonError(QStringLiteral("expected an object"));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        try {
            // Thrown inside the try so that the key still reaches the path. Unlike present(),
            // which treats null as absent, a map refuses it.
            if (it.value().is_null())
                throw JsonError(QStringLiteral("null is not allowed here"));
            read(it.value(), key, map);
        } catch (JsonError& e) {
            e.prependKey(key);
            throw;
        }
    }
}

} // namespace jsoncontainers

// ---- field lists ----

namespace jsonfields {

JsonReader::JsonReader(const JsonValue& j)
    : obj_(j)
{
    // Checked once here, so a value of the wrong type is reported as that and not as a missing
    // member.
    if (!j.is_object())
        throw JsonError(QStringLiteral("expected an object"));
}

const JsonValue& JsonReader::required(const char* key) const
{
    const auto it = obj_.find(key);
    QString problem;
    if (it == obj_.end())
        problem = QStringLiteral("required value is missing");
    else if (it->is_null())
        problem = QStringLiteral("required value is null");
    else
        return *it;
    JsonError e(problem);
    e.prependKey(QString::fromLatin1(key));
    throw e;
}

const JsonValue* JsonReader::present(const char* key) const
{
    const auto it = obj_.find(key);
    // Absent and null are treated alike; the pointer refers into the JSON being read and must not
    // outlive it.
    return it == obj_.end() || it->is_null() ? nullptr : &*it;
}

void JsonReader::read(const char* key, const JsonValue& j, void* out, ReadFn fn)
{
    try {
        fn(j, out);
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
}

void JsonWriter::write(const char* key, const void* value, WriteFn fn)
{
    try {
        obj_[key] = fn(value);
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
}

// The same list runs with a reader or a writer as v, so both directions stay in step. The strings
// are the stored keys: renaming one makes existing files fail with a missing required value.
template <class V> void fields(V& v, Keyframed::Key& k)
{
    v.req("t", k.t);
    v.req("v", k.v);
    v.req("smooth", k.smooth);
}

template <class V> void fields(V& v, Keyframed& k)
{
    v.req("value", k.value);
    v.req("keys", k.keys);
}

template <class V> void fields(V& v, RGBA& c)
{
    v.req("r", c.r);
    v.req("g", c.g);
    v.req("b", c.b);
    v.req("a", c.a);
}

template <class V> void fields(V& v, EffectInstance& e)
{
    v.req("id", e.id);
    v.req("presetID", e.presetID);
    v.req("engine", e.engine);
    // Entries are keyed by parameter name, so an error path can look like "params.a.value".
    v.req("params", e.params);
    v.req("enabled", e.enabled);
    v.req("mix", e.mix);
}

template <class V> void fields(V& v, TransitionInstance& t)
{
    v.req("presetID", t.presetID);
    v.req("engine", t.engine);
    v.req("duration", t.duration);
    v.req("params", t.params);
}

template <class V> void fields(V& v, ClipTransform& t)
{
    v.req("x", t.x);
    v.req("y", t.y);
    v.req("scale", t.scale);
    v.req("rotation", t.rotation);
    v.req("opacity", t.opacity);
}

template <class V> void fields(V& v, KeySettings& k)
{
    v.req("enabled", k.enabled);
    v.req("mode", k.mode);
    v.req("hue", k.hue);
    v.req("tolerance", k.tolerance);
    v.req("softness", k.softness);
    v.req("spill", k.spill);
    v.req("lumaLow", k.lumaLow);
    v.req("lumaHigh", k.lumaHigh);
}

template <class V> void fields(V& v, MaskSettings& m)
{
    v.req("enabled", m.enabled);
    v.req("shape", m.shape);
    v.req("cx", m.cx);
    v.req("cy", m.cy);
    v.req("w", m.w);
    v.req("h", m.h);
    v.req("feather", m.feather);
    v.req("invert", m.invert);
    // These members are optional, so files without them still load; a field added later as req
    // would make older files fail.
    v.opt("corner", m.corner);
    v.opt("border", m.border);
    v.opt("borderColor", m.borderColor);
    v.opt("edge", m.edge);
}

template <class V> void fields(V& v, TitleSettings& t)
{
    v.req("text", t.text);
    v.req("font", t.font);
    v.req("size", t.size);
    v.req("weight", t.weight);
    v.req("color", t.color);
    v.req("outline", t.outline);
    v.req("shadow", t.shadow);
    v.req("align", t.align);
    v.opt("background", t.background);
}

template <class V> void fields(V& v, AudioFX& fx)
{
    v.req("id", fx.id);
    v.req("kind", fx.kind);
    v.req("enabled", fx.enabled);
    v.req("params", fx.params);
    v.opt("harmonvale", fx.harmonvale);
}

template <class V> void fields(V& v, SpeedPoint& p)
{
    v.req("x", p.x);
    v.req("s", p.s);
}

template <class V> void fields(V& v, MediaRef& r)
{
    v.opt("mediaID", r.mediaID);
    v.req("inPoint", r.inPoint);
    v.req("speed", r.speed);
    v.opt("speedCurve", r.speedCurve);
}

} // namespace jsonfields

TX_JSON_FIELDS(Keyframed::Key)
TX_JSON_FIELDS(Keyframed)
TX_JSON_FIELDS(RGBA)

Json toJson(const EffectInstance& v)
{
    // Written out instead of using TX_JSON_FIELDS because the matching fromJson has a step after
    // the plain field read.
    return jsonfields::writeFields(v);
}

void fromJson(const JsonValue& j, EffectInstance& out)
{
    // Must come first, as the check below needs the stored engine and params. An amount inserted
    // there is an ordinary parameter and is written out with the others.
    jsonfields::readFields(j, out);
    // Vibrance stored before its amount had a key rendered at amount 0; new instances start at
    // the control's default instead, so an old instance is given its amount explicitly to keep
    // its look.
    if (out.engine == QLatin1String("vibrance") && !out.params.contains(QStringLiteral("a")))
        out.params.insert(QStringLiteral("a"), Keyframed {0.0});
}
TX_JSON_FIELDS(TransitionInstance)
TX_JSON_FIELDS(ClipTransform)
TX_JSON_FIELDS(KeySettings)
TX_JSON_FIELDS(MaskSettings)
TX_JSON_FIELDS(TitleSettings)
TX_JSON_FIELDS(AudioFX)
TX_JSON_FIELDS(SpeedPoint)
TX_JSON_FIELDS(MediaRef)

} // namespace tx
