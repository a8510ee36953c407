/*
 * Turns a collage style into JSON text and back, and keeps one style in the user defaults. Saving
 * passes through encode and loading through decode, so a style that cannot be written leaves the
 * store untouched and text that cannot be read yields the defaults.
 */
#include "tools/collage/collage_style.h"

#include "model/json_codec.h"
#include "platform/sys/defaults.h"

namespace tx {

LogoCorner CollageStyle::pipCornerValue() const
{
    return LogoCorners::fromRawValue(pipCorner).value_or(LogoCorner::topRight);
}

// A new member must be listed here to be stored. As the keys are required, text saved before that
// no longer decodes and saved() falls back to the defaults.
template <class V> void fields(V& v, CollageStyle& s)
{
    v.req("gap", s.gap);
    v.req("border", s.border);
    v.req("borderColor", s.borderColor);
    v.req("corner", s.corner);
    v.req("background", s.background);
    v.req("backgroundColor", s.backgroundColor);
    v.req("soundFromFirstOnly", s.soundFromFirstOnly);
    v.req("pipCorner", s.pipCorner);
}

TX_JSON_FIELDS(CollageStyle)

std::optional<QByteArray> CollageStyle::encode(const CollageStyle& style)
{
    // The exception ends here, so setSaved can simply skip the write.
    try {
        return encodeJson(style);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<CollageStyle> CollageStyle::decode(const QByteArray& data)
{
    return tryDecodeJson<CollageStyle>(data);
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
