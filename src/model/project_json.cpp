#include "model/document_json.h"

#include "model/json_fields.h"

#include <QUrl>

namespace tx {

namespace jsonfields {

namespace {

// A media location: an absolute URL ("file:///path%20name" for a file).
struct UrlText {
    static void read(const JsonValue& j, QUrl& out)
    {
        QString text;
        fromJson(j, text);
        const QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid() || url.isRelative())
            throw JsonError(QStringLiteral("\"%1\" is not a valid URL").arg(text));
        out = url;
    }
    static Json write(const QUrl& url) { return Json(std::string(url.toEncoded().constData())); }
};

// Bytes as standard padded Base64.
struct Base64 {
    static void read(const JsonValue& j, QByteArray& out)
    {
        QString text;
        fromJson(j, text);
        auto decoded
            = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw JsonError(QStringLiteral("expected Base64 text"));
        out = *decoded;
    }
    static Json write(const QByteArray& bytes) { return Json(std::string(bytes.toBase64().constData())); }
};

} // namespace

template <class V> void fields(V& v, Clip& c)
{
    v.req("id", c.id);
    v.opt("mediaID", c.mediaID);
    v.req("name", c.name);
    v.req("start", c.start);
    v.req("inPoint", c.inPoint);
    v.req("duration", c.duration);
    v.req("kind", c.kind);
    v.req("transform", c.transform);
    v.req("effects", c.effects);
    v.opt("transitionIn", c.transitionIn);
    v.req("blend", c.blend);
    v.req("key", c.key);
    v.req("mask", c.mask);
    v.opt("title", c.title);
    v.opt("solid", c.solid);
    v.req("volume", c.volume);
    v.req("muted", c.muted);
    v.req("speed", c.speed);
    v.opt("audioFX", c.audioFX);
    v.opt("gainDB", c.gainDB);
    v.opt("pan", c.pan);
    v.opt("fadeIn", c.fadeIn);
    v.opt("fadeOut", c.fadeOut);
    v.opt("linkID", c.linkID);
    v.opt("loopMode", c.loopMode);
    v.opt("flipX", c.flipX);
    v.opt("speedCurve", c.speedCurve);
    v.opt("keepPitch", c.keepPitch);
    v.opt("reversedFrom", c.reversedFrom);
    v.opt("smoothFrom", c.smoothFrom);
    v.opt("smooth", c.smooth);
}

template <class V> void fields(V& v, Marker& m)
{
    v.req("id", m.id);
    v.req("t", m.t);
    v.req("name", m.name);
}

template <class V> void fields(V& v, Track& t)
{
    v.req("id", t.id);
    v.req("kind", t.kind);
    v.req("name", t.name);
    v.req("clips", t.clips);
    v.req("muted", t.muted);
    v.req("hidden", t.hidden);
    v.req("locked", t.locked);
    v.req("solo", t.solo);
    v.req("volume", t.volume);
    v.opt("colorIndex", t.colorIndex);
    v.opt("fxHidden", t.fxHidden);
    v.opt("pan", t.pan);
    v.opt("audioFX", t.audioFX);
}

template <class V> void fields(V& v, MediaItem& m)
{
    v.req("id", m.id);
    v.req("url", m.url, UrlText {});
    v.opt("bookmark", m.bookmark, Base64 {});
    v.req("name", m.name);
    v.req("duration", m.duration);
    v.req("hasVideo", m.hasVideo);
    v.req("hasAudio", m.hasAudio);
    v.req("isImage", m.isImage);
    v.req("size", m.size);
    v.opt("relPath", m.relPath);
    v.opt("animated", m.animated);
}

template <class V> void fields(V& v, ProjectSettings& s)
{
    v.req("width", s.width);
    v.req("height", s.height);
    v.req("fps", s.fps);
    v.req("background", s.background);
}

template <class V> void fields(V& v, SequenceStore& s)
{
    v.req("id", s.id);
    v.req("name", s.name);
    v.req("tracks", s.tracks);
    v.opt("markers", s.markers);
    v.opt("settings", s.settings);
}

template <class V> void fields(V& v, Project& p)
{
    v.req("name", p.name);
    v.req("settings", p.settings);
    v.req("media", p.media);
    v.req("tracks", p.tracks);
    v.opt("markers", p.markers);
    v.opt("masterVolume", p.masterVolume);
    v.opt("otherSequences", p.otherSequences);
    v.opt("activeSequenceName", p.activeSequenceName);
    v.opt("activeSequenceID", p.activeSequenceID);
}

} // namespace jsonfields

TX_JSON_FIELDS(Clip)
TX_JSON_FIELDS(Marker)
TX_JSON_FIELDS(Track)
TX_JSON_FIELDS(MediaItem)
TX_JSON_FIELDS(ProjectSettings)
TX_JSON_FIELDS(SequenceStore)
TX_JSON_FIELDS(Project)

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

} // namespace tx
