/*
 * Pins the random generator, the recipe catalogue and the edits that AutoEditor::make builds from
 * media, a song, beats, scenes and a seed. The generator comes first because an edit is a chain of
 * its draws: a change there also moves the fixed-seed digest further down. Tests of single rules
 * start from a bare recipe, set the few fields they need, call make, then look up tracks by name
 * and measure their clips. Where the lower and upper shot seconds are equal, shot lengths lose
 * their chance and counts can be worked out by hand.
 */
#include "tools/auto/auto_editor.h"
#include "tools/auto/auto_recipe.h"

#include <QCryptographicHash>
#include <QSet>
#include <gtest/gtest.h>

namespace tx {
namespace {

// Added to a small seed to give the state a generator is built with. The sum is unsigned, so it
// would wrap rather than overflow.
constexpr std::uint64_t offset = 0x9E3779B97F4A7C15ULL;

// Values worked out by hand from the generator's definition (state step, xor-shift output,
// rejection for indices, 53-bit reals, Fisher–Yates from the front).
TEST(AutoEditorRNG, ReproducesTheDefinedSequences)
{
    AutoEditor::RNG raw {42 + offset};
    EXPECT_EQ(raw.next(), 12275965501186405856ULL);
    EXPECT_EQ(raw.next(), 14569003949862873731ULL);
    EXPECT_EQ(raw.next(), 9402915457556459285ULL);

    // A fresh generator from the same state, so these draws line up with the raw ones above. An
    // index follows the draw's place in the 64-bit range, not its last digit: 12275965501186405856
    // / 2^64 is about 0.665 and gives 6; the next two, about 0.790 and 0.510, give 7 and 5.
    AutoEditor::RNG indices {42 + offset};
    std::vector<std::uint64_t> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(indices.index(10));
    EXPECT_EQ(drawn, (std::vector<std::uint64_t> {6, 7, 5, 9, 5, 8, 9, 8}));

    AutoEditor::RNG reals {7 + offset};
    // A draw is scaled into the bounds: 3.18 lies about 0.59 of the way from 2 to 4. The second
    // value holds only if this call used exactly one draw.
    EXPECT_DOUBLE_EQ(reals.real(2, 4), 3.1809267226746694);
    EXPECT_DOUBLE_EQ(reals.real(0, 1), 0.5199833957139122);

    AutoEditor::RNG shuffler {1 + offset};
    QList<int> list {0, 1, 2, 3, 4, 5};
    // Positions 0 to 4 are swapped in turn with positions 3, 1, 4, 5 and 5: the list becomes 3 1 2
    // 0 4 5, stays so, then 3 1 4 0 2 5, 3 1 4 5 2 0 and 3 1 4 5 0 2.
    shuffler.shuffle(list);
    EXPECT_EQ(list, (QList<int> {3, 1, 4, 5, 0, 2}));
    // A single item draws nothing.
    AutoEditor::RNG a {5}, b {5};
    QList<int> one {1};
    a.shuffle(one);
    // b has drawn nothing, so equal next values prove that a is still at its starting state.
    EXPECT_EQ(a.next(), b.next());
}

TEST(AutoRecipes, TheCatalogueHoldsTwelveStylesInOrder)
{
    const auto& pro = AutoRecipes::pro();
    ASSERT_EQ(pro.size(), 12);
    QStringList ids;
    for (const AutoRecipe& r : pro)
        ids << r.id;
    EXPECT_EQ(ids,
        (QStringList {"musicvideo", "beatsync", "montage", "trailer", "vlog", "slideshow", "sports",
            "wedding", "social30", "hype", "chill", "travel"}));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 12);
    const auto vlog = *AutoRecipes::find("vlog");
    EXPECT_TRUE(vlog.keepVoices);
    EXPECT_FALSE(vlog.useScenes);
    EXPECT_DOUBLE_EQ(vlog.musicLevel, 0.22);
    EXPECT_TRUE(AutoRecipes::find("beatsync")->transitions.isEmpty());
    EXPECT_EQ(AutoRecipes::find("social30")->target, 30.0);
    EXPECT_EQ(AutoRecipes::find("trailer")->closeTitle, QStringLiteral("IN THEATERS"));
    EXPECT_EQ(AutoRecipes::find("montage")->blurb,
        QStringLiteral("Relaxed shots of 4\u20138 beats with soft cross dissolves and a warm film look."));
    // An unknown id gives an empty result, so test it before dereferencing.
    EXPECT_FALSE(AutoRecipes::find("nope"));

    // Only the four leading texts are given; the checks below fix the defaults of fields left out,
    // which plainRecipe leans on.
    AutoRecipe plain {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("i"), QStringLiteral("b")};
    EXPECT_EQ(plain.beatsPerCut, QList<int> {4});
    EXPECT_DOUBLE_EQ(plain.seconds.lower, 2);
    EXPECT_DOUBLE_EQ(plain.seconds.upper, 4);
    EXPECT_FALSE(plain.keepVoices);
    EXPECT_TRUE(plain.useScenes);
    EXPECT_FALSE(plain.target);
}

// An image counts as video without sound. No id is set, yet scene maps and the shuffle test key on
// it, so they rely on MediaItem giving each item its own.
MediaItem video(const QString& name, double duration, bool image = false)
{
    MediaItem m;
    m.name = name;
    m.duration = duration;
    m.hasVideo = true;
    m.hasAudio = !image;
    m.isImage = image;
    return m;
}

// The pointer reaches into the caller's list, so keep that list in a variable while using it. It
// is null when no track has the name, which callers here dereference unchecked.
const Track* trackNamed(const QList<Track>& tracks, const QString& name)
{
    for (const Track& t : tracks)
        if (t.name == name)
            return &t;
    return nullptr;
}

AutoRecipe plainRecipe()
{
    return AutoRecipe {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("i"), QStringLiteral("b")};
}

TEST(AutoEditor, NoVideoMakesNothing)
{
    MediaItem song;
    song.hasAudio = true;
    // Without a picture item the result is an empty list, not a set of empty tracks.
    EXPECT_TRUE(AutoEditor::make(plainRecipe(), {song}, song, std::nullopt, {}, 1, 30).isEmpty());
}

TEST(AutoEditor, WithoutASongTheEditIsAMinuteCutOnTheRecipesSeconds)
{
    const auto tracks = AutoEditor::make(
        plainRecipe(), {video("a", 20), video("b", 20)}, std::nullopt, std::nullopt, {}, 3, 30);
    QStringList names;
    for (const Track& t : tracks)
        names << t.name;
    EXPECT_EQ(names, (QStringList {"Video 1", "Video 2", "Music", "Audio 2"}));
    const Track& v = *trackNamed(tracks, "Video 1");
    ASSERT_FALSE(v.clips.isEmpty());
    // The last cut is at 60; a last stretch of 0.08 s or less makes no shot.
    EXPECT_NEAR(v.clips.last().end(), 60, 0.08);
    for (qsizetype i = 0; i < v.clips.size(); ++i) {
        const Clip& c = v.clips[i];
        EXPECT_TRUE(c.muted);
        // The last shot is left out of the range check: it takes what remains before 60 s and may
        // be shorter than 2 s.
        if (i + 1 < v.clips.size()) {
            EXPECT_GE(c.duration, 2);
            EXPECT_LE(c.duration, 4);
            EXPECT_DOUBLE_EQ(c.end(), v.clips[i + 1].start);
        }
    }
    EXPECT_TRUE(trackNamed(tracks, "Music")->clips.isEmpty());
}

TEST(AutoEditor, BeatsDecideTheCutsAndTheSongTheLength)
{
    Beats beats;
    for (int i = 0; i < 80; ++i)
        beats.beats.push_back(0.1 + 0.5 * i);
    MediaItem song;
    song.name = "song";
    song.hasAudio = true;
    song.duration = 40;
    AutoRecipe recipe = plainRecipe();
    // Longer than the 40 s song; the music clip is still expected to stop at 40.
    recipe.target = 60;
    const auto tracks = AutoEditor::make(recipe, {video("a", 20)}, song, beats, {}, 9, 30);
    const Track& v = *trackNamed(tracks, "Video 1");
    for (const Clip& c : v.clips) {
        // Undoes the beat formula to get the beat number: a start of 2.1 gives (2.1 - 0.1) / 0.5 =
        // 4. The opening shot starts at 0, before the first beat, and would give -0.2, so it is
        // skipped.
        const double k = (c.start - 0.1) / 0.5;
        if (c.start > 0) {
            EXPECT_NEAR(k, std::round(k), 1e-9) << c.start;
        }
    }
    // Cuts every 4 beats: beat 4, 8, ... the last beat (index 79) is at 39.6; a cut at 60 closes.
    EXPECT_DOUBLE_EQ(v.clips[1].start, beats.beats[4]);
    const Track& music = *trackNamed(tracks, "Music");
    ASSERT_EQ(music.clips.size(), 1);
    EXPECT_DOUBLE_EQ(music.clips[0].duration, 40);
    EXPECT_EQ(music.clips[0].fadeOut, 3.0);
    EXPECT_EQ(music.clips[0].fadeIn, 0.05);
}

TEST(AutoEditor, EveryItemIsUsedOncePerShuffledPass)
{
    AutoRecipe recipe = plainRecipe();
    recipe.seconds = {3, 3};
    recipe.target = 30;
    const QList<MediaItem> items {video("a", 10), video("b", 10), video("c", 10)};
    const auto tracks = AutoEditor::make(recipe, items, std::nullopt, std::nullopt, {}, 11, 30);
    const Track& v = *trackNamed(tracks, "Video 1");
    ASSERT_EQ(v.clips.size(), 10);
    // Shots of exactly 3 s fill 30 s with ten clips. Three passes of three cover clips 0 to 8;
    // clip 9 opens a fourth pass and is not checked.
    for (int pass = 0; pass < 3; ++pass) {
        QSet<QUuid> seen;
        for (int i = 0; i < 3; ++i)
            seen.insert(*v.clips[pass * 3 + i].mediaID);
        EXPECT_EQ(seen.size(), 3) << "pass " << pass;
    }
}

TEST(AutoEditor, TransitionsSkipTheFirstShotAndFitHalfTheShot)
{
    AutoRecipe recipe = plainRecipe();
    recipe.transitions = {QStringLiteral("Cross Dissolve")};
    recipe.transitionChance = 1;
    recipe.transitionLength = 5;
    recipe.seconds = {0.3, 0.3};
    recipe.target = 3;
    const auto tracks = AutoEditor::make(recipe, {video("a", 10)}, std::nullopt, std::nullopt, {}, 2, 30);
    const Track& v = *trackNamed(tracks, "Video 1");
    ASSERT_GT(v.clips.size(), 2);
    EXPECT_FALSE(v.clips[0].transitionIn);
    for (qsizetype i = 1; i < v.clips.size(); ++i) {
        ASSERT_TRUE(v.clips[i].transitionIn);
        // The recipe asks for 5 s on shots of 0.3 s, so about 0.15 s is the most allowed; 1e-12
        // absorbs rounding.
        EXPECT_LE(v.clips[i].transitionIn->duration, v.clips[i].duration * 0.5 + 1e-12);
    }
}

TEST(AutoEditor, ImagesAndScenesSetTheInPoints)
{
    AutoRecipe recipe = plainRecipe();
    recipe.keepVoices = true;
    recipe.seconds = {2, 2};
    recipe.target = 4;
    const MediaItem photo = video("p", 0, true);
    auto tracks = AutoEditor::make(recipe, {photo}, std::nullopt, std::nullopt, {}, 1, 30);
    for (const Clip& c : trackNamed(tracks, "Video 1")->clips) {
        EXPECT_EQ(c.inPoint, 0);
        // A photo stays muted although the recipe keeps voices, as it has no sound to keep.
        EXPECT_TRUE(c.muted);
    }
    const MediaItem roomy = video("v", 3.2); // room 1 s for a 2 s shot
    const MediaItem tight = video("w", 2.1); // no room
    AutoEditor::SceneMap scenes {{roomy.id, {0}}, {tight.id, {0}}};
    tracks = AutoEditor::make(recipe, {roomy, tight}, std::nullopt, std::nullopt, scenes, 1, 30);
    for (const Clip& c : trackNamed(tracks, "Video 1")->clips) {
        EXPECT_FALSE(c.muted);
        // A shot starts 0.15 s into its scene if the media is long enough: 0.15 + 2 = 2.15 fits in
        // 3.2 s but not in 2.1 s, where the in-point falls back to 0.
        EXPECT_DOUBLE_EQ(c.inPoint, c.mediaID == roomy.id ? 0.15 : 0.0);
    }
}

TEST(AutoEditor, TitlesOpenAndCloseLongEnoughEdits)
{
    AutoRecipe recipe = plainRecipe();
    recipe.openTitle = QStringLiteral("OPEN");
    recipe.closeTitle = QStringLiteral("CLOSE");
    recipe.seconds = {2, 2};
    for (const double total : {2.0, 6.0, 8.0}) {
        SCOPED_TRACE(total);
        recipe.target = total;
        const auto tracks = AutoEditor::make(recipe, {video("a", 10)}, std::nullopt, std::nullopt, {}, 4, 30);
        ASSERT_EQ(tracks[0].name, QStringLiteral("Titles"));
        const auto& titles = tracks[0].clips;
        EXPECT_EQ(titles[0].title->text, QStringLiteral("OPEN"));
        EXPECT_DOUBLE_EQ(titles[0].duration, std::min(total, 3.0));
        // The closing title needs more than 6 s, twice the 3 s a title takes. Totals of 2 and 6
        // get the opening title alone; 8 gets both, the second starting at 5.
        EXPECT_EQ(titles.size(), total > 6 ? 2 : 1);
        if (titles.size() == 2) {
            EXPECT_DOUBLE_EQ(titles[1].start, total - 3);
            EXPECT_EQ(titles[1].fadeOut, 0.8);
        }
    }
}

// Every clip of two fixed-seed edits (one on the recipe's seconds with scenes, images, transitions,
// a look and push-ins; one on beats under a song), digested: the generator's draws come in one
// fixed order, so any change in what is drawn, or when, changes the digest.
TEST(AutoEditor, AFixedSeedMakesThisEdit)
{
    const QList<MediaItem> items {video("a", 30), video("b", 12), video("c", 0, true), video("d", 5)};
    // Media ids can differ between runs while the digest must not, so rows carry names looked up
    // by id.
    QHash<QUuid, QString> names;
    for (const MediaItem& m : items)
        names.insert(m.id, m.name);
    MediaItem song;
    song.name = QStringLiteral("song");
    song.hasAudio = true;
    song.duration = 40;
    names.insert(song.id, song.name);
    Beats beats;
    for (int i = 0; i < 80; ++i)
        beats.beats.push_back(0.5 * i);
    const AutoEditor::SceneMap scenes {{items[0].id, {0, 4.5, 11}}, {items[3].id, {0, 1.2}}};

    QStringList rows;
    const auto add = [&](const QList<Track>& tracks) {
        for (const Track& t : tracks)
            for (const Clip& c : t.clips) {
                // Seventeen significant digits tell any two doubles apart, so even a last-bit
                // change shows. A clip without media gives its own name, and -1 marks a missing
                // fade out, as distinct from a fade of 0.
                QString row = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                  .arg(t.name, c.mediaID ? names.value(*c.mediaID) : c.name)
                                  .arg(c.start, 0, 'g', 17)
                                  .arg(c.inPoint, 0, 'g', 17)
                                  .arg(c.duration, 0, 'g', 17)
                                  .arg(c.muted)
                                  .arg(c.fadeOut.value_or(-1), 0, 'g', 17);
                if (c.transitionIn)
                    row += "|" + c.transitionIn->presetID + "/"
                        + QString::number(c.transitionIn->duration, 'g', 17);
                for (const EffectInstance& e : c.effects) {
                    row += "|" + e.engine;
                    for (auto it = e.params.begin(); it != e.params.end(); ++it)
                        row += " " + it.key() + "=" + QString::number(it->value, 'g', 17);
                }
                rows << row;
            }
    };
    add(AutoEditor::make(*AutoRecipes::find("slideshow"), items, std::nullopt, std::nullopt, scenes, 77, 30));
    add(AutoEditor::make(*AutoRecipes::find("montage"), items, song, beats, scenes, 5, 30));
    const QByteArray digest
        = QCryptographicHash::hash(rows.join('\n').toUtf8(), QCryptographicHash::Md5).toHex();
    // A mismatch prints the full rows, since the digest alone cannot say which clip changed.
    EXPECT_EQ(digest.toStdString(), "81ab445782a7b49b5b91c934c2c1c988") << rows.join('\n').toStdString();
}

TEST(AutoEditor, TheSameSeedMakesTheSameEdit)
{
    const AutoRecipe recipe = *AutoRecipes::find("slideshow");
    const QList<MediaItem> items {video("a", 30), video("b", 12), video("c", 0, true)};
    AutoEditor::SceneMap scenes {{items[0].id, {0, 4.5, 11}}};
    // Turns an edit into rows that compare as a whole. Raw media ids will do here, because both
    // calls share one items list.
    auto shape = [&](std::uint64_t seed) {
        QStringList out;
        for (const Track& t : AutoEditor::make(recipe, items, std::nullopt, std::nullopt, scenes, seed, 30))
            for (const Clip& c : t.clips) {
                QString row = QStringLiteral("%1 %2 %3 %4")
                                  .arg(c.mediaID ? c.mediaID->toString() : "-")
                                  .arg(c.start)
                                  .arg(c.inPoint)
                                  .arg(c.duration);
                if (c.transitionIn)
                    row += " " + c.transitionIn->presetID + QString::number(c.transitionIn->duration);
                for (const EffectInstance& e : c.effects)
                    for (auto it = e.params.begin(); it != e.params.end(); ++it)
                        row += " " + it.key() + "=" + QString::number(it->value, 'g', 17);
                out << row;
            }
        return out;
    };
    EXPECT_EQ(shape(77), shape(77));
    // Catches a seed that is ignored, which the comparison above would let through.
    EXPECT_NE(shape(77), shape(77 + 7919));
}

} // namespace
} // namespace tx
