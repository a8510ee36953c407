/*
 * Checks the Project model as a plain value, then the Sequences functions that edit it. The open
 * sequence lives in the project's own tracks, markers and settings, while the parked ones wait in
 * otherSequences. Sequences::add only parks a new sequence at the front of that list; switchTo
 * exchanges it with the open one. Tests therefore look at otherSequences after an add and at the
 * project's own fields after a switch.
 */
#include "model/project.h"
#include "model/sequences.h"

#include "document_fixtures.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

// Names in list order let the tests compare layouts while leaving out the ids, which differ
// between any two default projects.
QStringList trackNames(const QList<Track>& tracks)
{
    QStringList names;
    for (const Track& t : tracks)
        names << t.name;
    return names;
}

TEST(Project, DefaultProject)
{
    const Project p;
    EXPECT_EQ(p.name, QStringLiteral("Untitled"));
    EXPECT_EQ(p.settings, (ProjectSettings {1920, 1080, 30, RGBA {0, 0, 0, 1}}));
    EXPECT_EQ(p.duration(), 0);
    // Tracks are stored from the top layer down with audio last, and videoLayersBottomUp turns the
    // video part round and leaves audio out. Tests below rely on these places: index 2 is "Video
    // 1" and index 3 is "Audio 1".
    EXPECT_EQ(trackNames(p.tracks), QStringList({"Video 3", "Video 2", "Video 1", "Audio 1", "Audio 2"}));
    EXPECT_EQ(trackNames(p.videoLayersBottomUp()), QStringList({"Video 1", "Video 2", "Video 3"}));
    EXPECT_EQ(p.tracks[3].kind, TrackKind::audio);
    EXPECT_NE(p.tracks[0].id, p.tracks[1].id);
    EXPECT_NE(Project().tracks[0].id, p.tracks[0].id); // each default project has its own ids
    EXPECT_EQ(p.sequenceTitle(), QStringLiteral("Main cut"));
    EXPECT_EQ(p.settings.renderSize(), (SizeD {1920.0, 1080.0}));
}

TEST(Project, DurationCountsEveryTrack)
{
    Project p;
    // Muting must not shorten the project: the audio clip still sets the end at 4 + 2.5 = 6.5.
    p.tracks[3].muted = true;
    Clip c;
    c.start = 4;
    c.duration = 2.5;
    p.tracks[3].clips.append(c);
    EXPECT_EQ(p.duration(), 6.5);
    // A clip placed before 0 still ends where it ends.
    Project early;
    // The end is -3 + 1 = -2 and is not raised to 0, although a project without clips has duration
    // 0. A maximum that starts from 0 would fail here.
    c.start = -3;
    c.duration = 1;
    early.tracks[0].clips.append(c);
    EXPECT_EQ(early.duration(), -2);
}

TEST(Project, MediaLookupTakesTheFirstMatch)
{
    Project p;
    MediaItem a;
    a.name = QStringLiteral("a");
    // The copy keeps the id of `a`, so two items answer to the same id and their order in the list
    // decides.
    MediaItem b = a;
    b.name = QStringLiteral("b");
    p.media = {a, b};
    EXPECT_EQ(p.mediaItem(a.id)->name, QStringLiteral("a"));
    EXPECT_FALSE(p.mediaItem(std::nullopt));
    EXPECT_FALSE(p.mediaItem(QUuid::createUuid()));
}

TEST(Project, HiddenVideoTracksStayLayers)
{
    Project p;
    // The hidden flag doesn't filter the layers, so the list alone doesn't say what is visible.
    p.tracks[0].hidden = true;
    EXPECT_EQ(p.videoLayersBottomUp().size(), 3);
}

TEST(Project, CopiesShareUntilChanged)
{
    const Project a = test::fullProject();
    Project b = a;
    EXPECT_EQ(a, b);
    // This has to come before the edit below: non-const access to b.tracks detaches the list, and
    // the sharing is gone.
    EXPECT_TRUE(a.tracks.isSharedWith(b.tracks));
    // The write detaches the track list and then the clip list inside it, so `b` moves to 2.5
    // while `a` keeps 1.5.
    b.tracks[2].clips[0].start += 1;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.tracks[2].clips[0].start, 1.5);
}

TEST(Project, EqualityCoversEveryLevel)
{
    const Project base = test::fullProject();
    // Each entry changes one field at a different depth. Several go through optionals without a
    // check, so fullProject must fill these; a reset of an already empty one would also change
    // nothing and fail the test.
    std::vector<std::function<void(Project&)>> changes {
        [](Project& p) { p.media[0].url = QUrl::fromLocalFile("/other.mov"); },
        [](Project& p) { p.media[0].bookmark->append('x'); },
        [](Project& p) { p.media[0].size.height = 2161; },
        [](Project& p) { p.tracks[2].clips[0].mask.edge->append(1); },
        [](Project& p) { p.tracks[2].clips[0].effects[0].params.remove(QStringLiteral("radius")); },
        [](Project& p) { p.tracks[2].clips[0].audioFX->front().harmonvale.reset(); },
        [](Project& p) { p.tracks[2].clips[0].smoothFrom->speedCurve = QList<SpeedPoint> {}; },
        [](Project& p) { p.tracks[3].colorIndex.reset(); },
        [](Project& p) { p.otherSequences->front().markers.reset(); },
        [](Project& p) { p.activeSequenceID.reset(); },
        [](Project& p) { p.settings.fps = 24; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy for each round keeps the changes from piling up, so a failure points to one
        // field.
        Project p = base;
        changes[i](p);
        EXPECT_NE(p, base) << "change " << i;
    }
}

// ---- sequences ----

TEST(Sequences, NewSequencesAreNamedUniquelyAndPutFirst)
{
    Project p;
    EXPECT_EQ(Sequences::names(p).size(), 1);
    // The open sequence of a new project has no id yet, and its tab says so with an empty one.
    EXPECT_FALSE(Sequences::names(p)[0].first);

    // Without a given name, add picks one. The main cut counts as the first, so the numbers begin
    // at 2.
    const QUuid s2 = Sequences::add(p, std::nullopt, false, std::nullopt);
    ASSERT_TRUE(Sequences::switchTo(p, s2));
    const QUuid s3 = Sequences::add(p, std::nullopt, false, std::nullopt);
    EXPECT_EQ(Sequences::switchTo(p, s3), QStringLiteral("Sequence 3"));
    QStringList tabs;
    for (const auto& tab : Sequences::names(p))
        tabs << tab.second;
    // The open sequence leads here, followed by the parked ones with the newer ahead.
    EXPECT_EQ(tabs, QStringList({"Sequence 3", "Sequence 2", "Main cut"}));
    EXPECT_FALSE(p.markers.has_value());
    EXPECT_EQ(trackNames(p.tracks), trackNames(Project().tracks));
}

TEST(Sequences, DuplicateGetsNewIdsAndAUniqueName)
{
    Project p = test::projectWithClip();
    p.tracks[2].clips[0].mediaID = QUuid::createUuid();
    p.markers = QList<Marker> {Marker {}};
    // Takes the name the duplicate would get first, which forces the number in "Main cut copy 2".
    Sequences::add(p, QStringLiteral("Main cut copy"), false, std::nullopt);
    Sequences::add(p, std::nullopt, true, std::nullopt);
    // This reference is good only until the next add puts another entry in front, so all checks on
    // the copy come before that.
    const SequenceStore& copy = p.otherSequences->front();
    EXPECT_EQ(copy.name, QStringLiteral("Main cut copy 2"));
    EXPECT_NE(copy.tracks[2].id, p.tracks[2].id);
    EXPECT_NE(copy.tracks[2].clips[0].id, p.tracks[2].clips[0].id);
    // Tracks and clips get new ids, but the copied clip must go on pointing to the same media.
    EXPECT_EQ(copy.tracks[2].clips[0].mediaID, p.tracks[2].clips[0].mediaID);
    EXPECT_EQ(copy.markers, p.markers);
    EXPECT_FALSE(copy.settings.has_value());
    // A given name is used even when taken.
    Sequences::add(p, QStringLiteral("Main cut"), false, std::nullopt);
    EXPECT_EQ(p.otherSequences->front().name, QStringLiteral("Main cut"));
}

TEST(Sequences, SwitchingAwayAndBackRestoresTheSequence)
{
    Project p = test::projectWithClip(5);
    // Frame rate and background differ from those of the vertical sequence, so the check after the
    // switch can tell which fields were taken over.
    p.settings = ProjectSettings {1920, 1080, 25, RGBA {1, 0, 0, 1}};
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 1, QStringLiteral("m")}};
    const Project before = p;

    SequenceStore vertical;
    vertical.name = QStringLiteral("Vertical");
    vertical.tracks = Project::defaultTracks();
    vertical.settings = ProjectSettings {1080, 1920, 60, RGBA {0, 1, 0, 1}};
    p.otherSequences = QList<SequenceStore> {vertical};

    ASSERT_TRUE(Sequences::switchTo(p, vertical.id));
    EXPECT_EQ(p.settings, (ProjectSettings {1080, 1920, 25, RGBA {1, 0, 0, 1}})); // only the size follows
    EXPECT_EQ(p.activeSequenceName, QStringLiteral("Vertical"));
    EXPECT_EQ(p.activeSequenceID, vertical.id);
    ASSERT_EQ(p.otherSequences->size(), 1);
    // The main sequence gets its id when it is parked, so the id needed to switch back can be read
    // only now.
    const QUuid mainID = p.otherSequences->front().id;
    EXPECT_EQ(p.otherSequences->front().name, QStringLiteral("Main cut"));

    ASSERT_TRUE(Sequences::switchTo(p, mainID));
    EXPECT_EQ(p.tracks, before.tracks);
    EXPECT_EQ(p.markers, before.markers);
    // The size returns to 1920x1080, so it must have been parked together with the main sequence.
    EXPECT_EQ(p.settings, before.settings);
    EXPECT_EQ(p.activeSequenceID, mainID); // the main sequence keeps the id it was given
}

TEST(Sequences, UnknownIdsChangeNothing)
{
    Project p = test::fullProject();
    // The filled project and the equality tested above make this comparison notice a change at
    // many levels.
    const Project before = p;
    EXPECT_FALSE(Sequences::switchTo(p, QUuid::createUuid()));
    Sequences::remove(p, QUuid::createUuid());
    Sequences::rename(p, QUuid::createUuid(), QStringLiteral("x"));
    EXPECT_EQ(p, before);
    Project fresh;
    EXPECT_FALSE(Sequences::switchTo(fresh, QUuid::createUuid()));
}

TEST(Sequences, RenameAndDelete)
{
    Project p;
    // No id means the open sequence. An empty name is kept as given and doesn't fall back to "Main
    // cut".
    Sequences::rename(p, std::nullopt, QString());
    EXPECT_EQ(p.sequenceTitle(), QString());
    const QUuid id = Sequences::add(p, QStringLiteral("B"), false, std::nullopt);
    Sequences::rename(p, id, QStringLiteral("C"));
    EXPECT_EQ(p.otherSequences->front().name, QStringLiteral("C"));
    Sequences::remove(p, id);
    // Removing the last parked sequence leaves a list that is set but empty.
    EXPECT_TRUE(p.otherSequences->isEmpty());
}

} // namespace
} // namespace tx
