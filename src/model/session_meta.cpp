/*
 * Converts the session record to and from compact JSON and ties it to the value bytes by their
 * SHA-256 digest. Both directions turn JSON exceptions into an empty result, so callers test the
 * optional instead of catching.
 */
#include "model/session_meta.h"

#include "model/document_json.h"

#include <QCryptographicHash>

namespace tx {

std::optional<QByteArray> SessionMeta::encode(const SessionMeta& meta)
{
    try {
        Json o = Json::object();
        // An absent optional is left out, not written as null; decode() accepts either form.
        if (meta.fileURL)
            o["fileURL"] = toJson(*meta.fileURL);
        o["dirty"] = toJson(meta.dirty);
        o["savedAt"] = toJson(meta.savedAt);
        o["seq"] = toJson(meta.seq);
        if (meta.valueSHA256)
            o["valueSHA256"] = toJson(*meta.valueSHA256);
        return dumpJson(o, JsonStyle::compact);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

QString SessionMeta::digest(const QByteArray& valueBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(valueBytes, QCryptographicHash::Sha256).toHex());
}

bool SessionMeta::describes(const QByteArray& valueBytes) const
{
    return describesDigest(digest(valueBytes));
}

bool SessionMeta::describesDigest(const QString& valueDigest) const
{
    // A record without a digest matches any bytes. The comparison is exact, so the given digest
    // must be lower-case hex, as digest() produces.
    return !valueSHA256 || *valueSHA256 == valueDigest;
}

std::optional<SessionMeta> SessionMeta::decode(const QByteArray& data)
{
    try {
        const JsonValue j = parseJson(data);
        if (!j.is_object())
            return std::nullopt;
        SessionMeta meta;
        if (auto it = j.find("fileURL"); it != j.end() && !it->is_null()) {
            QString path;
            fromJson(*it, path);
            meta.fileURL = path;
        }
        // These three keys are required: at() throws when one is missing, and the half-filled meta
        // is discarded.
        fromJson(j.at("dirty"), meta.dirty);
        fromJson(j.at("savedAt"), meta.savedAt);
        fromJson(j.at("seq"), meta.seq);
        if (auto it = j.find("valueSHA256"); it != j.end() && !it->is_null()) {
            QString digest;
            fromJson(*it, digest);
            meta.valueSHA256 = digest;
        }
        return meta;
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a missing required key
    }
}

} // namespace tx
