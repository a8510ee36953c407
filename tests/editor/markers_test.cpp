/*
 * Drives marker editing through the model, then reads back the marker list, the status line and
 * the number of undo steps. Each test loads a project first, which also starts the step count
 * afresh. The seeking test lands the player's pending seeks before it compares the playhead, and
 * the cutting test picks clip lengths that decide which markers make a cut.
 */
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class Markers : public EditOps {
protected:
    // Keeps the model's own order and sorts nothing, so a comparison also checks where each marker
    // was inserted.
    QStringList names() const
    {
        QStringList out;
        for (const Marker& m : model->markers())
            out << m.name;
        return out;
    }
    std::vector<double> times() const
    {
        std::vector<double> out;
        for (const Marker& m : model->markers())
            out.push_back(m.t);
        return out;
    }
};

TEST_F(Markers, AddKeepsTimeOrderAndNumbersByCount)
{
    // A timeline 20 s long, so the playhead can stand at 12.5 s.
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 20)};
    load(p);
    EXPECT_TRUE(model->markers().isEmpty());
    (void)model->addMarker(5);
    EXPECT_EQ(model->status(),
        QStringLiteral("Marker added at 00:00:05:00. Press M on each beat, then Cut at Markers."));
    (void)model->addMarker(2);
    (void)model->addMarker(8);
    EXPECT_EQ(times(), (std::vector<double> {2, 5, 8}));
    // The number is the count when the marker was added, not its position: the one at 5 s came
    // first, so it is Marker 1 though it stands second.
    EXPECT_EQ(names(), (QStringList {"Marker 2", "Marker 1", "Marker 3"}));
    EXPECT_EQ(steps(), 3u);

    model->setPlayhead(12.5);
    (void)model->addMarker();
    EXPECT_EQ(times().back(), 12.5);
    EXPECT_EQ(model->status(),
        QStringLiteral("Marker added at 00:00:12:15. Press M on each beat, then Cut at Markers."));
}

TEST_F(Markers, HalfAFrameApartIsTheSameMarker)
{
    load(Project {}); // 30 fps
    (void)model->addMarker(1.0);
    const Project before = project();
    (void)model->addMarker(1.01);
    // At 30 fps a frame lasts about 0.033 s, so 1.01 is 0.3 of a frame from the marker at 1.0 and
    // is refused; 1.034 below is just over a frame away and is added.
    EXPECT_EQ(model->status(), QStringLiteral("There's already a marker here."));
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 1u);
    (void)model->addMarker(1.034); // the next frame
    EXPECT_EQ(model->markers().size(), 2);
}

TEST_F(Markers, RemoveRenameAndClear)
{
    load(Project {});
    (void)model->addMarker(1);
    (void)model->addMarker(2);
    const QUuid first = model->markers()[0].id;
    (void)model->removeMarker(first);
    (void)model->addMarker(3);
    // Removing the first left one marker, so the next one added is number 2 again.
    EXPECT_EQ(names(), (QStringList {"Marker 2", "Marker 2"})); // names may repeat

    const std::size_t before = steps();
    (void)model->removeMarker(QUuid::createUuid());
    (void)model->renameMarker(QUuid::createUuid(), "x");
    // An unknown identifier must not leave an empty undo step.
    EXPECT_EQ(steps(), before);

    (void)model->renameMarker(model->markers()[1].id, "Drop");
    EXPECT_EQ(names(), (QStringList {"Marker 2", "Drop"}));

    const Project full = project();
    (void)model->clearMarkers();
    EXPECT_TRUE(model->markers().isEmpty());
    // Clearing leaves an empty list in the optional, not nullopt.
    EXPECT_TRUE(project().markers.has_value());
    model->undo();
    EXPECT_EQ(project(), full); // every marker back with its name and identifier
}

TEST_F(Markers, NextAndPreviousSkipTheMarkerUnderThePlayhead)
{
    makeReady();
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 10)}; // seeks stay inside the project's duration
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 2, "a"}, Marker {QUuid::createUuid(), 5, "b"}};
    load(p);
    model->setPlayhead(2.0005);
    model->nextMarker();
    while (!player->inFlight.empty())
        landSeek();
    EXPECT_DOUBLE_EQ(model->playhead(), 5);
    model->nextMarker();
    EXPECT_EQ(model->status(), QStringLiteral("No more markers after the playhead."));

    // The marker at 5 is half a millisecond earlier than the playhead but counts as under it, so
    // going back lands on 2.
    model->setPlayhead(5.0005);
    model->previousMarker();
    while (!player->inFlight.empty())
        landSeek();
    EXPECT_DOUBLE_EQ(model->playhead(), 2);
    model->previousMarker();
    EXPECT_EQ(model->status(), QStringLiteral("No markers before the playhead."));
}

TEST_F(Markers, CutAtMarkersIsOneStep)
{
    load(Project {});
    (void)model->cutAtMarkers();
    EXPECT_EQ(model->status(), QStringLiteral("Add markers first: press M at each spot you want a cut."));

    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    p.tracks[3].clips = {makeClip("S", 0, 10)};
    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 2, "1"}, Marker {QUuid::createUuid(), 6, "2"}};
    load(p);
    (void)model->cutAtMarkers();
    // The marker at 2 cuts both A and S; the one at 6 is past A's end at 4 and cuts only S, which
    // makes 3.
    EXPECT_EQ(model->status(), QStringLiteral("Made 3 cuts at 2 markers. Now drop transitions on the cuts."));
    EXPECT_EQ(clips(2).size(), 2);
    EXPECT_EQ(clips(3).size(), 3);
    expectOneUndoStepBackTo(p);

    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 1, "1"}};
    p.tracks[3].clips.clear();
    load(p);
    (void)model->cutAtMarkers();
    EXPECT_EQ(model->status(), QStringLiteral("Made 1 cut at 1 marker. Now drop transitions on the cuts."));

    p.markers
        = QList<Marker> {Marker {QUuid::createUuid(), 20, "1"}, Marker {QUuid::createUuid(), 0.01, "2"}};
    load(p);
    (void)model->cutAtMarkers();
    // 20 is past A's end at 4, and 0.01 is under half a frame from A's start, so neither makes a
    // cut.
    EXPECT_EQ(model->status(), QStringLiteral("None of the markers are over a clip."));
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);
}

} // namespace

} // namespace tx::test
