#include "tools/collage/collage_style.h"

#include "model/document_json.h"
#include "platform/sys/defaults.h"

#include <nlohmann/json.hpp>

namespace tx {

LogoCorner CollageStyle::pipCornerValue() const
{
    return LogoCorners::fromRawValue(pipCorner).value_or(LogoCorner::topRight);
}

std::optional<QByteArray> CollageStyle::encode(const CollageStyle& style)
{
    try {
        Json j = Json::object();
        j["gap"] = toJson(style.gap);
        j["border"] = toJson(style.border);
        j["borderColor"] = toJson(style.borderColor);
        j["corner"] = toJson(style.corner);
        j["background"] = toJson(style.background);
        j["backgroundColor"] = toJson(style.backgroundColor);
        j["soundFromFirstOnly"] = toJson(style.soundFromFirstOnly);
        j["pipCorner"] = toJson(style.pipCorner);
        return dumpJson(j, JsonStyle::compact);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<CollageStyle> CollageStyle::decode(const QByteArray& data)
{
    try {
        const JsonValue j = parseJson(data);
        if (!j.is_object())
            return std::nullopt;
        auto need = [&j](const char* key) -> const JsonValue& {
            const auto it = j.find(key);
            if (it == j.end())
                throw JsonError(QStringLiteral("missing key"));
            return *it;
        };
        CollageStyle s;
        fromJson(need("gap"), s.gap);
        fromJson(need("border"), s.border);
        fromJson(need("borderColor"), s.borderColor);
        fromJson(need("corner"), s.corner);
        fromJson(need("background"), s.background);
        fromJson(need("backgroundColor"), s.backgroundColor);
        fromJson(need("soundFromFirstOnly"), s.soundFromFirstOnly);
        fromJson(need("pipCorner"), s.pipCorner);
        return s;
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

CollageStyle CollageStyle::saved(const Defaults& defaults)
{
    const std::optional<QString> text = defaults.string(defaultsKey);
    if (!text)
        return {};
    return decode(text->toUtf8()).value_or(CollageStyle());
}

CollageStyle CollageStyle::saved()
{
    return saved(Defaults::standard());
}

void CollageStyle::setSaved(const CollageStyle& style, Defaults& defaults)
{
    // Stored as its JSON text: the defaults store keeps objects with sorted keys.
    if (const std::optional<QByteArray> data = encode(style))
        defaults.setString(defaultsKey, QString::fromUtf8(*data));
}

void CollageStyle::setSaved(const CollageStyle& style)
{
    setSaved(style, Defaults::standard());
}

} // namespace tx
