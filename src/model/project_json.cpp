#include "model/document_json.h"

#include "model/json_fields.h"

#include <QUrl>

namespace tx {

using namespace jsonfields;

Json toJson(const Clip& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    putOpt(o, "mediaID", v.mediaID);
    put(o, "name", v.name);
    put(o, "start", v.start);
    put(o, "inPoint", v.inPoint);
    put(o, "duration", v.duration);
    put(o, "kind", v.kind);
    put(o, "transform", v.transform);
    put(o, "effects", v.effects);
    putOpt(o, "transitionIn", v.transitionIn);
    put(o, "blend", v.blend);
    put(o, "key", v.key);
    put(o, "mask", v.mask);
    putOpt(o, "title", v.title);
    putOpt(o, "solid", v.solid);
    put(o, "volume", v.volume);
    put(o, "muted", v.muted);
    put(o, "speed", v.speed);
    putOpt(o, "audioFX", v.audioFX);
    putOpt(o, "gainDB", v.gainDB);
    putOpt(o, "pan", v.pan);
    putOpt(o, "fadeIn", v.fadeIn);
    putOpt(o, "fadeOut", v.fadeOut);
    putOpt(o, "linkID", v.linkID);
    putOpt(o, "loopMode", v.loopMode);
    putOpt(o, "flipX", v.flipX);
    putOpt(o, "speedCurve", v.speedCurve);
    putOpt(o, "keepPitch", v.keepPitch);
    putOpt(o, "reversedFrom", v.reversedFrom);
    putOpt(o, "smoothFrom", v.smoothFrom);
    putOpt(o, "smooth", v.smooth);
    return o;
}

void fromJson(const JsonValue& j, Clip& out)
{
    object(j);
    req(j, "id", out.id);
    opt(j, "mediaID", out.mediaID);
    req(j, "name", out.name);
    req(j, "start", out.start);
    req(j, "inPoint", out.inPoint);
    req(j, "duration", out.duration);
    req(j, "kind", out.kind);
    req(j, "transform", out.transform);
    req(j, "effects", out.effects);
    opt(j, "transitionIn", out.transitionIn);
    req(j, "blend", out.blend);
    req(j, "key", out.key);
    req(j, "mask", out.mask);
    opt(j, "title", out.title);
    opt(j, "solid", out.solid);
    req(j, "volume", out.volume);
    req(j, "muted", out.muted);
    req(j, "speed", out.speed);
    opt(j, "audioFX", out.audioFX);
    opt(j, "gainDB", out.gainDB);
    opt(j, "pan", out.pan);
    opt(j, "fadeIn", out.fadeIn);
    opt(j, "fadeOut", out.fadeOut);
    opt(j, "linkID", out.linkID);
    opt(j, "loopMode", out.loopMode);
    opt(j, "flipX", out.flipX);
    opt(j, "speedCurve", out.speedCurve);
    opt(j, "keepPitch", out.keepPitch);
    opt(j, "reversedFrom", out.reversedFrom);
    opt(j, "smoothFrom", out.smoothFrom);
    opt(j, "smooth", out.smooth);
}

Json toJson(const Marker& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    put(o, "t", v.t);
    put(o, "name", v.name);
    return o;
}

void fromJson(const JsonValue& j, Marker& out)
{
    object(j);
    req(j, "id", out.id);
    req(j, "t", out.t);
    req(j, "name", out.name);
}

Json toJson(const Track& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    put(o, "kind", v.kind);
    put(o, "name", v.name);
    put(o, "clips", v.clips);
    put(o, "muted", v.muted);
    put(o, "hidden", v.hidden);
    put(o, "locked", v.locked);
    put(o, "solo", v.solo);
    put(o, "volume", v.volume);
    putOpt(o, "colorIndex", v.colorIndex);
    putOpt(o, "fxHidden", v.fxHidden);
    putOpt(o, "pan", v.pan);
    putOpt(o, "audioFX", v.audioFX);
    return o;
}

void fromJson(const JsonValue& j, Track& out)
{
    object(j);
    req(j, "id", out.id);
    req(j, "kind", out.kind);
    req(j, "name", out.name);
    req(j, "clips", out.clips);
    req(j, "muted", out.muted);
    req(j, "hidden", out.hidden);
    req(j, "locked", out.locked);
    req(j, "solo", out.solo);
    req(j, "volume", out.volume);
    opt(j, "colorIndex", out.colorIndex);
    opt(j, "fxHidden", out.fxHidden);
    opt(j, "pan", out.pan);
    opt(j, "audioFX", out.audioFX);
}

namespace {

// A media location: an absolute URL ("file:///path%20name" for a file).
QUrl urlFromJson(const JsonValue& j)
{
    QString text;
    tx::fromJson(j, text);
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        throw JsonError(QStringLiteral("\"%1\" is not a valid URL").arg(text));
    return url;
}

// Standard padded Base64.
QByteArray bytesFromJson(const JsonValue& j)
{
    QString text;
    tx::fromJson(j, text);
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw JsonError(QStringLiteral("expected Base64 text"));
    return *decoded;
}

// Runs read on the member at key, adding the key to the path of an error.
template <class Fn> auto member(const JsonValue& obj, const char* key, Fn read)
{
    try {
        return read(obj.at(key));
    } catch (JsonError& e) {
        e.prependKey(QString::fromLatin1(key));
        throw;
    }
}

} // namespace

void fromJson(const JsonValue& j, SizeD& out)
{
    if (!j.is_array() || j.size() != 2)
        throw JsonError(QStringLiteral("expected an array of two numbers"));
    try {
        fromJson(j[0], out.width);
    } catch (JsonError& e) {
        e.prependIndex(0);
        throw;
    }
    try {
        fromJson(j[1], out.height);
    } catch (JsonError& e) {
        e.prependIndex(1);
        throw;
    }
}

Json toJson(const SizeD& v)
{
    Json a = Json::array();
    try {
        a.push_back(toJson(v.width));
        a.push_back(toJson(v.height));
    } catch (JsonError& e) {
        e.prependIndex(qsizetype(a.size()));
        throw;
    }
    return a;
}

Json toJson(const MediaItem& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    o["url"] = std::string(v.url.toEncoded().constData());
    if (v.bookmark)
        o["bookmark"] = std::string(v.bookmark->toBase64().constData());
    put(o, "name", v.name);
    put(o, "duration", v.duration);
    put(o, "hasVideo", v.hasVideo);
    put(o, "hasAudio", v.hasAudio);
    put(o, "isImage", v.isImage);
    put(o, "size", v.size);
    putOpt(o, "relPath", v.relPath);
    putOpt(o, "animated", v.animated);
    return o;
}

void fromJson(const JsonValue& j, MediaItem& out)
{
    object(j);
    req(j, "id", out.id);
    QString urlText;
    req(j, "url", urlText); // missing, null and non-string fail here with the usual messages
    out.url = member(j, "url", urlFromJson);
    if (auto it = j.find("bookmark"); it != j.end() && !it->is_null())
        out.bookmark = member(j, "bookmark", bytesFromJson);
    else
        out.bookmark.reset();
    req(j, "name", out.name);
    req(j, "duration", out.duration);
    req(j, "hasVideo", out.hasVideo);
    req(j, "hasAudio", out.hasAudio);
    req(j, "isImage", out.isImage);
    req(j, "size", out.size);
    opt(j, "relPath", out.relPath);
    opt(j, "animated", out.animated);
}

Json toJson(const ProjectSettings& v)
{
    Json o = Json::object();
    put(o, "width", v.width);
    put(o, "height", v.height);
    put(o, "fps", v.fps);
    put(o, "background", v.background);
    return o;
}

void fromJson(const JsonValue& j, ProjectSettings& out)
{
    object(j);
    req(j, "width", out.width);
    req(j, "height", out.height);
    req(j, "fps", out.fps);
    req(j, "background", out.background);
}

Json toJson(const SequenceStore& v)
{
    Json o = Json::object();
    put(o, "id", v.id);
    put(o, "name", v.name);
    put(o, "tracks", v.tracks);
    putOpt(o, "markers", v.markers);
    putOpt(o, "settings", v.settings);
    return o;
}

void fromJson(const JsonValue& j, SequenceStore& out)
{
    object(j);
    req(j, "id", out.id);
    req(j, "name", out.name);
    req(j, "tracks", out.tracks);
    opt(j, "markers", out.markers);
    opt(j, "settings", out.settings);
}

Json toJson(const Project& v)
{
    Json o = Json::object();
    put(o, "name", v.name);
    put(o, "settings", v.settings);
    put(o, "media", v.media);
    put(o, "tracks", v.tracks);
    putOpt(o, "markers", v.markers);
    putOpt(o, "masterVolume", v.masterVolume);
    putOpt(o, "otherSequences", v.otherSequences);
    putOpt(o, "activeSequenceName", v.activeSequenceName);
    putOpt(o, "activeSequenceID", v.activeSequenceID);
    return o;
}

void fromJson(const JsonValue& j, Project& out)
{
    object(j);
    req(j, "name", out.name);
    req(j, "settings", out.settings);
    req(j, "media", out.media);
    req(j, "tracks", out.tracks);
    opt(j, "markers", out.markers);
    opt(j, "masterVolume", out.masterVolume);
    opt(j, "otherSequences", out.otherSequences);
    opt(j, "activeSequenceName", out.activeSequenceName);
    opt(j, "activeSequenceID", out.activeSequenceID);
}

} // namespace tx
