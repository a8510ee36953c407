#include "model/session_meta.h"

#include "model/document_json.h"

namespace tx {

std::optional<QByteArray> SessionMeta::encode(const SessionMeta& meta)
{
    try {
        Json o = Json::object();
        if (meta.fileURL)
            o["fileURL"] = toJson(*meta.fileURL);
        o["dirty"] = toJson(meta.dirty);
        o["savedAt"] = toJson(meta.savedAt);
        o["seq"] = toJson(meta.seq);
        return dumpJson(o, JsonStyle::compact);
    } catch (const JsonError&) {
        return std::nullopt;
    }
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
        fromJson(j.at("dirty"), meta.dirty);
        fromJson(j.at("savedAt"), meta.savedAt);
        fromJson(j.at("seq"), meta.seq);
        return meta;
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a missing required key
    }
}

} // namespace tx
