/*
 * Reduces a picture to its channel means and peak, then turns those numbers into a short list of
 * colour effects. measure() decodes a still or a video frame and gives the raw pixels to
 * statsOf(), along with the byte offsets of red, green and blue in that format. effects() is plain
 * arithmetic on the result, so it needs neither the file nor the worker that measured it.
 */
#include "tools/auto/auto_enhance.h"

#include "effects/engines.h"
#include "media/camera_raw.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"

#include <QImage>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

EffectInstance effect(const char* engine, const QMap<QString, double>& values)
{
    EffectInstance e;
    e.presetID = AutoEnhance::presetID;
    e.engine = QString::fromLatin1(engine);
    // The engine's own parameter list decides what is stored: a value under a key it doesn't list
    // is dropped, and a parameter not given takes its default.
    if (const Engine* found = Engines::find(engine))
        for (const ParamDescriptor& p : found->params) {
            const QString key = QString::fromStdString(p.key);
            e.params.insert(key, Keyframed(values.value(key, p.def)));
        }
    return e;
}

// Average and maximum of an 8-bit picture in the given byte order, each rounded to 8 bits the way
// a one-pixel render is.
PictureStats statsOf(const std::uint8_t* data, int width, int height, int bytesPerRow, int ro, int go, int bo)
{
    double sum[3] {};
    int top[3] {};
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by their byte length, as they may end in padding.
        const std::uint8_t* row = data + std::ptrdiff_t(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            const int v[3] {p[ro], p[go], p[bo]};
            for (int c = 0; c < 3; ++c) {
                sum[c] += v[c];
                top[c] = std::max(top[c], v[c]);
            }
        }
    }
    const double n = double(width) * double(height);
    PictureStats s;
    s.r = std::round(sum[0] / n) / 255;
    s.g = std::round(sum[1] / n) / 255;
    s.b = std::round(sum[2] / n) / 255;
    s.peak = *std::max_element(top, top + 3) / 255.0;
    return s;
}

} // namespace

QList<EffectInstance> AutoEnhance::effects(const PictureStats& st, double s)
{
    QList<EffectInstance> out;
    const double luma = 0.2126 * st.r + 0.7152 * st.g + 0.0722 * st.b;
    // The floor of 0.03 keeps the logarithm finite for a black picture. At strength 1, a luma of
    // 0.21 is half the aim and gives 0.7 stops; black gives about 2.7, which is limited to 1.5
    // below.
    const double ev = std::log2(0.42 / std::max(luma, 0.03)) * 0.7 * s;
    if (std::abs(ev) > 0.08)
        out.append(effect("exposure", {{QStringLiteral("ev"), std::clamp(ev, -1.5, 1.5)}}));
    // At strength 1, red 0.5 against blue 0.4 gives 6500 + 900 = 7400. The limits keep the value
    // between 4700 and 8300.
    if (std::abs(st.r - st.b) > 0.04)
        out.append(effect("temp",
            {{QStringLiteral("k"), 6500 + std::clamp((st.r - st.b) * 9000 * s, -1800.0, 1800.0)},
                {QStringLiteral("tint"), std::clamp((st.g - (st.r + st.b) / 2) * 120 * s, -30.0, 30.0)}}));
    // Only pictures without bright areas gain contrast: a peak of 0.6 at strength 1 gives 1.15.
    // The effect is added even when the factor stays 1.
    const double contrast = st.peak < 0.85 ? 1 + (0.85 - st.peak) * 0.6 * s : 1;
    out.append(effect("basic", {{QStringLiteral("c"), std::min(contrast, 1.35)}, {QStringLiteral("s"), 1}}));
    out.append(effect("vibrance", {{QStringLiteral("a"), 0.2 * s}}));
    return out;
}

std::optional<PictureStats> AutoEnhance::measure(const QString& path, bool isImage, double seconds)
{
    if (isImage) {
        const std::optional<QImage> read
            = CameraRaw::isRaw(path) ? CameraRaw::image(path) : std::optional<QImage>(QImage(path));
        if (!read || read->isNull())
            return std::nullopt;
        // The conversion fixes the bytes as R, G, B, A whatever the file held, which the offsets
        // 0, 1, 2 rely on.
        const QImage image = read->convertToFormat(QImage::Format_RGBA8888);
        return statsOf(image.constBits(), image.width(), image.height(), int(image.bytesPerLine()), 0, 1, 2);
    }
    // The picture as it is shown (the track's rotation and mirroring applied), within 320 × 180.
    ImageGenerator generator(Asset::make(path));
    generator.setAppliesPreferredTrackTransform(true);
    generator.setMaximumSize(QSize(320, 180));
    const QImage frame = generator.copyImage(MediaTime::fromSeconds(seconds, 600));
    if (frame.isNull())
        return std::nullopt;
    // ARGB32 words in memory order B, G, R, A.
    return statsOf(frame.constBits(), frame.width(), frame.height(), int(frame.bytesPerLine()), 2, 1, 0);
}

} // namespace tx
