/*
 * Checks how timed lines of words become caption clips and word highlights, and how those are put
 * into a project and restyled. Small helpers make lines with evenly spaced words and bare title
 * clips. The first tests look at single clips, word boxes and highlight times. The later ones run
 * whole projects through place(), placement() with swapIn(), and restyle(), then find the results
 * again through the track lookups or allCaptions(). Many compare complete projects before and
 * after, so an unwanted change on another track fails them too.
 */
#include "render/title_images.h"
#include "tools/captions/caption_clips.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tx::Captions {
namespace {

const SizeD frame {1920, 1080};

// Builds a line whose words follow each other without gaps, each lasting `step` seconds. With
// three words, a start of 1.0 and a step of 0.4 they begin at 1.0, 1.4 and 1.8, and the line ends
// at 2.2.
Line lineOf(const QStringList& texts, double start, double step)
{
    Line line;
    line.text = texts.join(u' ');
    line.start = start;
    for (qsizetype i = 0; i < texts.size(); ++i)
        line.words.append({texts[i], start + i * step, start + (i + 1) * step});
    line.end = start + texts.size() * step;
    return line;
}

// The name doubles as the text, so tests can tell clips apart by name. The title settings must be
// set before the text is written into them.
Clip titleClip(const QString& name, double start, double duration)
{
    Clip c;
    c.kind = Clip::ClipKind::title;
    c.name = name;
    c.start = start;
    c.duration = duration;
    c.title = TitleSettings {};
    c.title->text = name;
    return c;
}

TEST(CaptionClips, ShortLinesLastFiveHundredthsAndPopKeysStartAfterThreeTenths)
{
    // The line lasts only 0.01 s and is lengthened to 0.05.
    EXPECT_DOUBLE_EQ(captionClip({"a", 1, 1.01, {}}, style("clean"), frame).duration, 0.05);
    // At exactly 0.3 s there is no pop yet; at 0.31 s there are three scale keys, the middle one
    // at 1.07.
    EXPECT_TRUE(captionClip({"a", 0, 0.3, {}}, style("tiktok"), frame).transform.scale.keys.isEmpty());
    const Clip popped = captionClip({"a", 0, 0.31, {}}, style("tiktok"), frame);
    ASSERT_EQ(popped.transform.scale.keys.size(), 3);
    EXPECT_DOUBLE_EQ(popped.transform.scale.keys[1].v, 1.07);
    // The offset is a share of the frame height rounded to whole pixels: 1080 * -0.14 = -151.2, so
    // -151.
    EXPECT_DOUBLE_EQ(popped.transform.y.value, std::round(1080 * -0.14));
    // This look has no pop, however long the line is.
    EXPECT_TRUE(captionClip({"a", 0, 2, {}}, style("clean"), frame).transform.scale.keys.isEmpty());
}

TEST(CaptionClips, WordIndexReadsTheNumberBeforeTheColon)
{
    // The index counts from 0 while the name counts from 1. An index of 0 is still a found word,
    // which is why a name that does not fit gives no value instead of 0.
    EXPECT_EQ(wordIndex("Word 1: hello"), 0);
    EXPECT_EQ(wordIndex("Word 12: x"), 11);
    for (const char* name : {"Word : x", "Word x1: y", "Term 1: x", "Word 1 x"})
        EXPECT_FALSE(wordIndex(QString::fromUtf8(name))) << name;
}

TEST(CaptionClips, KaraokeHighlightsFollowTheWordsAndSitOnThem)
{
    const Style& look = style("karaoke");
    const Built built = build({lineOf({"one", "two", "three"}, 1.0, 0.4)}, look, Mode::karaoke, frame);
    ASSERT_EQ(built.captions.size(), 1);
    ASSERT_EQ(built.highlights.size(), 3);
    EXPECT_EQ(built.highlights[2].name, QStringLiteral("Word 3: three"));
    EXPECT_DOUBLE_EQ(built.highlights[0].start, 1.0);
    EXPECT_DOUBLE_EQ(built.highlights[0].end(), 1.4);
    // The last highlight ends with the caption itself, at 2.2 s.
    EXPECT_DOUBLE_EQ(built.highlights[2].end(), built.captions[0].end());
    // Word boxes lie left to right on one line, inside the frame, touching at the gaps.
    const QList<QRectF> boxes = wordBoxes(*built.captions[0].title, frame);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_NEAR(boxes[0].right(), boxes[1].left(), 1e-9);
    EXPECT_LT(boxes[0].left(), frame.width / 2);
    EXPECT_GT(boxes[2].right(), frame.width / 2);
    // The whole line is centred: the outer edges are about as far from the middle.
    EXPECT_NEAR(frame.width / 2 - boxes[0].left(), boxes[2].right() - frame.width / 2, 4);
    // The mask follows the caption's offset.
    const MaskSettings& m = built.highlights[1].mask;
    EXPECT_TRUE(m.enabled);
    // The mask centre is stored as a fraction of the frame height, so it is scaled to pixels
    // before it is compared with the box centre plus the caption's offset.
    EXPECT_NEAR(m.cy.value * frame.height, boxes[1].center().y() + built.captions[0].transform.y.value, 1e-6);
    EXPECT_EQ(m.feather, 0);
}

TEST(CaptionClips, BoxesReachTheDrawnText)
{
    const TitleSettings title = style("clean").settings(QStringLiteral("hello world"), frame);
    const TitleImages::Layout layout = TitleImages::layout(title, QSize(1920, 1080));
    const QList<QRectF> boxes = wordBoxes(title, frame);
    ASSERT_EQ(boxes.size(), 2);
    const QRectF words = boxes[0].united(boxes[1]);
    // The text block's drawn line lies inside the union of the word boxes.
    EXPECT_LE(words.top(), layout.text.top() + 0.5);
    EXPECT_GE(words.bottom(), layout.text.bottom() - 0.5);
    // The outer boxes reach 0.22 of the font size beyond the text on the left and on the right.
    // With both margins taken off, the drawn width is left, to within 2 pixels.
    EXPECT_NEAR(words.width() - 2 * 0.22 * title.size, layout.textWidth, 2);
}

TEST(CaptionClips, TwoLineCaptionsMeetAtTheirLineEdges)
{
    TitleSettings title = style("clean").settings(QStringLiteral("top\nbottom"), frame);
    const QList<QRectF> boxes = wordBoxes(title, frame);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_NEAR(boxes[0].top(), boxes[1].bottom(), 1e-9); // y up: the first line's bottom edge
    // top() is the smaller y of a QRectF and bottom() the larger. With y pointing up, the upper
    // line therefore has the larger bottom().
    EXPECT_GT(boxes[0].bottom(), boxes[1].bottom());
}

TEST(CaptionClips, HighlightTimingEdgeCases)
{
    const Style& look = style("karaoke");
    Line line = lineOf({"a", "b", "c"}, 0, 0.5);
    // The second word now starts 0.02 s after the first instead of 0.5 s. The first highlight
    // would last 0.02 s, but is held at 0.05 and so runs past the start of the second.
    line.words[1].start = 0.02;
    const QList<Clip> h = build({line}, look, Mode::karaoke, frame).highlights;
    ASSERT_EQ(h.size(), 3);
    EXPECT_DOUBLE_EQ(h[0].duration, 0.05); // overlaps the next word
    EXPECT_DOUBLE_EQ(h[1].start, 0.02);
    // A line of one word gets no highlight.
    EXPECT_TRUE(build({lineOf({"solo"}, 0, 1)}, look, Mode::karaoke, frame).highlights.isEmpty());
    // The mode decides, not the look: a karaoke look in lines mode makes no highlights.
    EXPECT_TRUE(build({lineOf({"a", "b"}, 0, 1)}, look, Mode::lines, frame).highlights.isEmpty());
    Clip tiny = captionClip({"a b", 0, 0.03, {}}, look, frame);
    // captionClip() lengthens short lines to 0.05 s, so the shorter duration has to be set by
    // hand. A caption this short gets no highlights at all.
    tiny.duration = 0.03;
    EXPECT_TRUE(highlightClips(tiny, {{0, 0.01}, {0.01, 0.02}}, look, frame).isEmpty());
}

TEST(CaptionPlace, InsertsTracksAtTheTopAndHighlightsDirectlyAbove)
{
    Project p;
    Track audio;
    audio.kind = TrackKind::audio;
    // Named like the caption track but of the audio kind, so a lookup by name alone would pick the
    // wrong track.
    audio.name = trackName;
    p.tracks.insert(0, audio);
    const Built built = build({lineOf({"a", "b"}, 0, 1)}, style("karaoke"), Mode::karaoke, frame);
    place(p, built.captions, built.highlights);
    ASSERT_GE(p.tracks.size(), 3);
    EXPECT_EQ(p.tracks[0].name, highlightTrackName);
    EXPECT_EQ(p.tracks[1].name, trackName);
    EXPECT_EQ(p.tracks[1].kind, TrackKind::video);
    EXPECT_EQ(p.tracks[2].kind, TrackKind::audio); // the audio "Captions" is not the caption track
    EXPECT_EQ(captionTrackIndex(p), 1);
    EXPECT_EQ(p.tracks[0].clips.size(), 2);
}

TEST(CaptionPlace, ReplacesOverlapsKeepsTouchingClipsAndIgnoresAnEmptyList)
{
    Project p;
    const Project before = p;
    // Without captions nothing is changed, not even for the highlight that is passed along.
    place(p, {}, {titleClip("h", 0, 1)});
    EXPECT_EQ(p, before);

    // The next caption covers 2 to 5. "old" ends exactly at 2, and "touching" starts at 4.9995, an
    // overlap of 0.0005 s that still counts as touching, so both stay.
    place(p, {titleClip("old", 0, 2), titleClip("touching", 4.9995, 1)}, {});
    Project karaoke = p;
    place(p, {titleClip("new", 2, 3)}, {});
    QStringList names;
    for (const Clip& c : p.tracks[*captionTrackIndex(p)].clips)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList {"old", "new", "touching"}));
    // Covers 1 to 2 and so overlaps "old" (0 to 2), which is removed whole, not trimmed. "new"
    // starts at 2 and stays.
    place(p, {titleClip("over", 1, 1)}, {});
    names.clear();
    for (const Clip& c : allCaptions(p))
        names.append(c.name);
    EXPECT_EQ(names, (QStringList {"over", "new", "touching"}));

    // Captions without highlights over old karaoke captions clear their highlights too.
    place(karaoke, {titleClip("k", 10, 1)}, {titleClip("Word 1: k", 10, 0.5)});
    place(karaoke, {titleClip("plain", 10, 1)}, {});
    // The highlight track itself remains and is only emptied; the lookup relies on that.
    EXPECT_TRUE(karaoke.tracks[*highlightTrackIndex(karaoke)].clips.isEmpty());
}

// The captions of a long subtitle file are listed without a copy of each clip when one track holds
// them all; otherwise the titles of every captions track are gathered in time order.
TEST(CaptionClips, AllCaptionsSharesTheOneTracksListAndGathersSeveral)
{
    Project p;
    QList<Clip> many;
    // The clips last 0.6 s and start 0.7 s apart, so none replaces another when they are placed.
    for (int i = 0; i < 20000; ++i)
        many.append(titleClip(QStringLiteral("c%1").arg(i), i * 0.7, 0.6));
    place(p, many, {});
    const QList<Clip>& onTrack = p.tracks[*captionTrackIndex(p)].clips;
    const QList<Clip> listed = allCaptions(p);
    // Checks for the same storage, not just equal contents: copying the clips would fail here.
    EXPECT_TRUE(listed.isSharedWith(onTrack));
    EXPECT_EQ(listed, many);

    Project mixed = p;
    Clip picture;
    picture.name = QStringLiteral("not a caption");
    picture.start = 3;
    picture.duration = 1;
    // A clip that is no title, on the caption track itself. It keeps the track's list from being
    // handed out as it is and must be left out of the result.
    mixed.tracks[*captionTrackIndex(mixed)].clips.append(picture);
    // Copying the track keeps its name and kind, so it counts as a captions track too; only the
    // identifier has to be new.
    Track second = mixed.tracks[*captionTrackIndex(mixed)];
    second.id = QUuid::createUuid();
    second.clips = {titleClip(QStringLiteral("early"), 0.1, 0.2), titleClip(QStringLiteral("late"), 1e5, 1)};
    mixed.tracks.append(second);
    const QList<Clip> gathered = allCaptions(mixed);
    // 20000 titles plus "early" and "late", without the picture. "early" starts at 0.1, between c0
    // at 0 and c1 at 0.7, hence index 1. "late" at 100000 s comes after c19999, which starts at
    // 13999.3.
    ASSERT_EQ(gathered.size(), many.size() + 2);
    EXPECT_FALSE(gathered.isSharedWith(onTrack));
    EXPECT_EQ(gathered[1].name, QStringLiteral("early"));
    EXPECT_EQ(gathered.back().name, QStringLiteral("late"));
    EXPECT_TRUE(std::none_of(
        gathered.cbegin(), gathered.cend(), [](const Clip& c) { return c.kind != Clip::ClipKind::title; }));
}

// A track place() makes has an identifier of its own each time.
Project withoutTrackIds(Project p)
{
    // Blanks the identifiers so that two projects made by separate placements can be compared.
    for (Track& t : p.tracks)
        t.id = QUuid();
    return p;
}

// A placement made from a copy of the project leaves the tracks place() would, and is only
// swapped into a project whose tracks are still those of the copy.
TEST(CaptionPlace, APlacementSwapsInWhatPlaceWouldLeaveOnlyOverUnchangedTracks)
{
    Project karaoke;
    place(karaoke, {titleClip("k", 10, 1)}, {titleClip("Word 1: k", 10, 0.5)});
    Project captioned;
    place(captioned, {titleClip("old", 0, 2), titleClip("touching", 4.9995, 1)}, {});
    Track video;
    video.kind = TrackKind::video;
    video.name = QStringLiteral("V1");
    video.clips = {titleClip("below", 0, 30)};
    captioned.tracks.append(video);
    const struct {
        const char* name;
        Project project;
        QList<Clip> captions;
        QList<Clip> highlights;
    } cases[] = {
        {"empty project", Project(), {titleClip("a", 1, 1), titleClip("b", 2, 1)}, {}},
        {"over captions", captioned, {titleClip("new", 2, 3), titleClip("far", 20, 1)}, {}},
        {"over karaoke", karaoke, {titleClip("plain", 10, 1)}, {}},
        {"with highlights", captioned, {titleClip("h", 8, 1)}, {titleClip("Word 1: h", 8, 0.5)}},
        {"all off the timeline", captioned, {titleClip("never", -5, 1)}, {}},
    };
    for (const auto& c : cases) {
        Project expected = c.project;
        // What place() leaves is the measure for each row, so the table needs no expected tracks
        // of its own, not even for the caption that ends before 0 (-5 to -4).
        place(expected, c.captions, c.highlights);
        // Made from the row's project, which stays unchanged; the swaps below go into copies of
        // it.
        const Placement placed = placement(c.project, c.captions, c.highlights);

        Project same = c.project;
        EXPECT_TRUE(swapIn(same, placed)) << c.name;
        EXPECT_EQ(withoutTrackIds(same), withoutTrackIds(expected)) << c.name;

        // Any change of the tracks since the copy, even on a track the captions do not touch,
        // leaves the project as it is.
        Project changed = c.project;
        Track extra = video;
        extra.name = QStringLiteral("added meanwhile");
        changed.tracks.append(extra);
        const Project before = changed;
        EXPECT_FALSE(swapIn(changed, placed)) << c.name;
        EXPECT_EQ(changed, before) << c.name;
    }
    // A clip moved on another track counts as a change too.
    const Placement placed = placement(captioned, {titleClip("new", 2, 3)}, {});
    Project moved = captioned;
    // The number of tracks and their identifiers are the same as before, so the comparison has to
    // reach into the clips.
    moved.tracks.last().clips[0].start = 1;
    EXPECT_FALSE(swapIn(moved, placed));
    // The refused swap must not undo the move either.
    EXPECT_EQ(moved.tracks.last().clips[0].start, 1);
}

TEST(CaptionRestyle, UpperCaseStaysAndPopKeysFollowTheLook)
{
    Project p;
    place(p, build({lineOf({"hello", "there"}, 0, 0.5)}, style("clean"), Mode::lines, frame).captions, {});
    // restyle() returns how many captions it changed.
    EXPECT_EQ(restyle(p, style("tiktok")), 1);
    Clip c = allCaptions(p).front();
    EXPECT_EQ(c.title->text, QStringLiteral("HELLO THERE"));
    // The caption lasts 1 s, long enough for the pop of the new look.
    EXPECT_EQ(c.transform.scale.keys.size(), 3);
    EXPECT_EQ(restyle(p, style("clean")), 1);
    c = allCaptions(p).front();
    // The upper case was written into the text itself, so going back to a look without it does not
    // restore the small letters. The clip's name still has them.
    EXPECT_EQ(c.title->text, QStringLiteral("HELLO THERE"));
    EXPECT_TRUE(c.transform.scale.keys.isEmpty());
    EXPECT_EQ(c.name, QStringLiteral("hello there"));
}

TEST(CaptionRestyle, KeepsKnownWordTimesAndSpreadsTheMissingOnes)
{
    Project p;
    const Built built = build({lineOf({"a", "b", "c", "d"}, 0, 1)}, style("karaoke"), Mode::karaoke, frame);
    QList<Clip> highlights = built.highlights;
    // The later index goes first; removing "b" first would move "c" to index 1.
    highlights.removeAt(2); // "c" lost its highlight
    highlights.removeAt(1); // and "b"
    // Numbered for a ninth word in a caption of four, so it matches none and must be gone after
    // the restyle.
    Clip stray = titleClip("Word 9: gone", 3.5, 0.2);
    highlights.append(stray);
    place(p, built.captions, highlights);
    restyle(p, style("neon"));
    const QList<Clip> after = p.tracks[*highlightTrackIndex(p)].clips;
    ASSERT_EQ(after.size(), 4);
    EXPECT_DOUBLE_EQ(after[0].start, 0);
    // The two missing words share the gap evenly: (3 - 1) / 2 = 1 s each, so "b" starts at 1 and
    // "c" at 2.
    EXPECT_DOUBLE_EQ(after[1].start, 1); // spread from the end of "a" (1) to the start of "d" (3)
    EXPECT_DOUBLE_EQ(after[2].start, 2);
    EXPECT_DOUBLE_EQ(after[3].start, 3);
    EXPECT_EQ(after[0].title->color, style("neon").highlight);
}

TEST(CaptionRestyle, LockedTracksAreLeftAloneWithTheirHighlights)
{
    Project p;
    const Built built = build({lineOf({"a", "b"}, 0, 1)}, style("karaoke"), Mode::karaoke, frame);
    place(p, built.captions, built.highlights);
    // With the caption track locked nothing is restyled: the count is 0 and the project stays
    // equal, highlights included.
    p.tracks[*captionTrackIndex(p)].locked = true;
    const Project before = p;
    EXPECT_EQ(restyle(p, style("neon")), 0);
    // The caption keeps its look, so its highlights keep theirs instead of the new look's.
    EXPECT_EQ(p, before);

    p.tracks[*captionTrackIndex(p)].locked = false;
    // The other way round, the caption takes the new look while the locked highlight clips stay
    // exactly as they were.
    p.tracks[*highlightTrackIndex(p)].locked = true;
    EXPECT_EQ(restyle(p, style("neon")), 1);
    EXPECT_EQ(p.tracks[*highlightTrackIndex(p)].clips, before.tracks[*highlightTrackIndex(before)].clips);
    EXPECT_EQ(allCaptions(p).size(), 1);
}

} // namespace
} // namespace tx::Captions
