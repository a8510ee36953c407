/*
 * Covers two ways of putting pictures on a video: the sticker folder, through listing and adding
 * files, and the logo overlay. The sticker tests work on temporary folders alone. The logo tests
 * load a project into the model, call addLogoToTimeline() and compare the new track, clip and
 * transform with values worked out for a 1920x1080 frame.
 */
#include "media/logo_overlay.h"
#include "media/stickers.h"

#include "support/editor_fixture.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Replaces the content of the file. The QFile closes when the function returns, so the bytes can
// be read back straight after the call.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Stickers, ListsPicturesInNaturalOrderWithoutHiddenOrOtherFiles)
{
    auto dir = test::makeTempDir();
    // Each file holds the same single byte, so the choice has to rest on the name. LOGO.PNG shows
    // that the case of the extension does not matter.
    for (const char* name :
        {"b.png", "A.gif", "10.png", "9.png", "notes.txt", ".hidden.png", "LOGO.PNG", "clip.mov"})
        write(dir->path() + "/" + name, "x");
    QStringList names;
    for (const QString& path : Stickers::all(dir->path()))
        names.append(QFileInfo(path).fileName());
    // Numbers compare by value and letters without regard to case. Plain character order would put
    // 10.png before 9.png and LOGO.PNG before b.png.
    EXPECT_EQ(names, (QStringList {"9.png", "10.png", "A.gif", "b.png", "clip.mov", "LOGO.PNG"}));
    EXPECT_TRUE(Stickers::all(dir->path() + "/missing").isEmpty());
}

TEST(Stickers, AddingAnExistingNameLeavesTheFileUntouched)
{
    auto dir = test::makeTempDir();
    auto src = test::makeTempDir();
    write(src->path() + "/star.png", "new");
    write(dir->path() + "/star.png", "old");
    // True means that the folder has a file of that name, not that a copy was made.
    EXPECT_TRUE(Stickers::add(src->path() + "/star.png", dir->path()));
    QFile kept(dir->path() + "/star.png");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");

    write(src->path() + "/moon.png", "moon");
    EXPECT_TRUE(Stickers::add(src->path() + "/moon.png", dir->path()));
    EXPECT_TRUE(QFileInfo::exists(dir->path() + "/moon.png"));
    EXPECT_FALSE(Stickers::add(src->path() + "/absent.png", dir->path()));
}

TEST(LogoCorners, RawValuesAreTheLabels)
{
    for (LogoCorner c : LogoCorners::allCases)
        EXPECT_EQ(LogoCorners::fromRawValue(LogoCorners::rawValue(c)), c);
    EXPECT_EQ(LogoCorners::rawValue(LogoCorner::bottomRight), "Bottom right");
    // The lookup is exact: a label in another case gives no corner.
    EXPECT_FALSE(LogoCorners::fromRawValue("top left"));
}

// A corner, the choice between wide and narrow margin, and the expected position of the logo's
// centre, in pixels from the middle of the frame with y growing upwards.
struct LogoCase {
    const char* name;
    LogoCorner corner;
    bool safe;
    double x, y;
};

void PrintTo(const LogoCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves both the parameterised tests and the plain ones; the plain ones have no parameter and
// must not call GetParam().
class Logo : public test::EditOps, public testing::WithParamInterface<LogoCase> {
protected:
    MediaItem square()
    {
        MediaItem m = media(3);
        m.name = "brand";
        m.size = {512, 512};
        m.isImage = true;
        return m;
    }
};

TEST_P(Logo, SitsInItsCornerAtFourteenPercentOfTheWidth)
{
    const auto& c = GetParam();
    Project p;
    p.tracks.clear();
    const MediaItem item = square();
    p.media = {item};
    load(p);
    addLogoToTimeline(*model, item, c.corner, c.safe);
    ASSERT_EQ(project().tracks.size(), 1);
    const Track& t = project().tracks[0];
    EXPECT_EQ(t.name, "Logo");
    EXPECT_EQ(t.kind, TrackKind::video);
    ASSERT_EQ(t.clips.size(), 1);
    const Clip& clip = t.clips[0];
    EXPECT_EQ(clip.name, "brand (logo)");
    EXPECT_EQ(clip.mediaID, item.id);
    EXPECT_EQ(clip.duration, 5); // an empty project still gets five seconds
    // At scale 1 the 512 px square is fitted to the frame height, 512 * 2.109375 = 1080. The
    // wanted width is 0.14 * 1920 = 268.8, and 268.8 / 1080 = 0.24889.
    EXPECT_NEAR(clip.transform.scale.value, 0.14 * 1920 / (512 * 2.109375), 1e-9);
    EXPECT_NEAR(clip.transform.scale.value, 0.24889, 1e-5);
    // Half the frame less the margin less half the logo. With the safe margin x is 960 - 96 -
    // 134.4 = 729.6 and y is 540 - 96 - 134.4 = 309.6; the tight one gives 787.2 and 367.2.
    EXPECT_NEAR(clip.transform.x.value, c.x, 1e-9);
    EXPECT_NEAR(clip.transform.y.value, c.y, 1e-9);
    EXPECT_EQ(clip.transform.opacity.value, 0.85);
    EXPECT_EQ(model->selection(), Selection::clip(clip.id));
    // Track and clip arrive in a single undo step.
    EXPECT_EQ(steps(), 1u);
}

// Logo 268.8 px square; margin 96 (safe) or 38.4.
INSTANTIATE_TEST_SUITE_P(Cases, Logo,
    testing::Values(LogoCase {"TopLeftSafe", LogoCorner::topLeft, true, -729.6, 309.6},
        LogoCase {"TopRightSafe", LogoCorner::topRight, true, 729.6, 309.6},
        LogoCase {"BottomLeftSafe", LogoCorner::bottomLeft, true, -729.6, -309.6},
        LogoCase {"BottomRightTight", LogoCorner::bottomRight, false, 787.2, -367.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Logo, LastsTheProjectAndAlwaysMakesANewTopTrack)
{
    Project p;
    p.tracks.resize(1);
    p.tracks[0].clips = {test::makeClip("a", 0, 30), test::makeClip("b", 30, 90)};
    MediaItem item = square();
    item.size = {0, 0}; // unknown: taken as 512 square
    p.media.push_back(item);
    load(p);
    // The second logo goes in above the first, so index 0 is then the top-left one and index 1 the
    // first. The clips end at 30 + 90 = 120, which is the length the logo must take.
    addLogoToTimeline(*model, item, LogoCorner::bottomRight, true);
    addLogoToTimeline(*model, item, LogoCorner::topLeft, true);
    EXPECT_EQ(project().tracks[0].name, "Logo");
    EXPECT_EQ(project().tracks[1].name, "Logo");
    EXPECT_EQ(project().tracks[0].clips[0].duration, 120);
    EXPECT_NEAR(project().tracks[1].clips[0].transform.scale.value, 0.24889, 1e-5);
    EXPECT_EQ(model->status(),
        "Logo added across the whole video, top left, on its own track. Adjust size and "
        "opacity in Transform.");
}

TEST_F(Logo, AnEmptyFrameKeepsAFiniteScale)
{
    Project p;
    // With no frame the fitted width is zero as well, and a bare 0 / 0 would put NaN into the
    // transform.
    p.settings.width = 0;
    p.settings.height = 0;
    const MediaItem item = square();
    p.media = {item};
    load(p);
    addLogoToTimeline(*model, item, LogoCorner::topLeft, true);
    const Clip& clip = project().tracks[0].clips[0];
    EXPECT_EQ(clip.transform.scale.value, 0.0); // 0.14 · W / w with W = 0
    EXPECT_TRUE(std::isfinite(clip.transform.x.value));
    EXPECT_TRUE(std::isfinite(clip.transform.y.value));
}

} // namespace
} // namespace tx
