/*
 * Pins the raw strings and list orders of the model's enums to literal values. Raw text is parsed
 * into an optional enumerator, and blend modes are also turned back into text, so a renamed
 * string, a reordered table or a looser match fails here. The tests share no state.
 */
#include "model/audio_fx_kind.h"
#include "model/blend_mode.h"
#include "model/clip.h"
#include "model/key_settings.h"
#include "model/mask_settings.h"
#include "model/track_kind.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(BlendMode, TableOrderLabelsAndFilters)
{
    const auto& all = allBlendModes();
    ASSERT_EQ(all.size(), 23);
    EXPECT_EQ(all.front(), BlendMode::normal);
    EXPECT_EQ(all.back(), BlendMode::luminosity);
    EXPECT_FALSE(ciFilter(BlendMode::normal).has_value());
    EXPECT_EQ(ciFilter(BlendMode::add), QStringLiteral("CIAdditionCompositing"));
    EXPECT_EQ(label(BlendMode::softLight), QStringLiteral("Soft Light"));
    // Round-tripping each mode also catches two modes that share a raw string, since parsing could
    // give back just one of them. Only normal may lack a filter.
    for (BlendMode m : all) {
        EXPECT_EQ(blendModeFromRaw(rawValue(m)), m) << rawValue(m).toStdString();
        EXPECT_EQ(ciFilter(m).has_value(), m != BlendMode::normal) << rawValue(m).toStdString();
    }
}

TEST(RawValues, AreExactAndCaseSensitive)
{
    EXPECT_EQ(trackKindFromRaw("video"), TrackKind::video);
    EXPECT_EQ(trackKindFromRaw("audio"), TrackKind::audio);
    // A near miss gives no value rather than a default: wrong case, a leading space and empty text
    // are all refused.
    for (const char* bad : {"Video", "AUDIO", "", " video", "midi"})
        EXPECT_FALSE(trackKindFromRaw(bad).has_value()) << bad;
    EXPECT_FALSE(blendModeFromRaw("SoftLight").has_value());
    EXPECT_FALSE(blendModeFromRaw("soft light").has_value());
    EXPECT_FALSE(keyModeFromRaw("Chroma").has_value());
    EXPECT_EQ(keyModeFromRaw("luma"), KeySettings::Mode::luma);
    EXPECT_EQ(maskShapeFromRaw("ellipse"), MaskSettings::Shape::ellipse);
    EXPECT_FALSE(maskShapeFromRaw("circle").has_value());
    EXPECT_EQ(clipKindFromRaw("color"), Clip::ClipKind::color);
    EXPECT_FALSE(clipKindFromRaw("colour").has_value());
}

TEST(AudioFXKind, BuiltInKindsExcludeTheCatalogueKind)
{
    const auto& builtIn = allAudioFXKinds();
    ASSERT_EQ(builtIn.size(), 11);
    EXPECT_EQ(builtIn.front(), AudioFXKind::eq);
    EXPECT_EQ(builtIn.back(), AudioFXKind::pitch);
    // Being absent from the list must not stop harmonvale from parsing.
    EXPECT_FALSE(builtIn.contains(AudioFXKind::harmonvale));
    EXPECT_EQ(audioFXKindFromRaw("harmonvale"), AudioFXKind::harmonvale);
    EXPECT_EQ(audioFXKindFromRaw("deesser"), AudioFXKind::deesser);
    EXPECT_FALSE(audioFXKindFromRaw("EQ").has_value());
}

} // namespace
} // namespace tx
