/*
 * Checks a project that holds several sequences: the active one has its tracks and markers in the
 * project itself, while the others wait in otherSequences. Opening another sequence parks the
 * active one and puts the other's content in its place. The tab list starts with the active
 * sequence, which has no id there, so the tests read an id while its sequence is parked and then
 * switch, rename or delete by it.
 */
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class SequenceTabs : public EditOps {
protected:
    QStringList tabNames() const
    {
        QStringList out;
        for (const auto& [id, name] : model->sequenceNames())
            out << name;
        return out;
    }
    std::optional<QUuid> tabID(int i) const { return model->sequenceNames()[i].first; }
};

TEST_F(SequenceTabs, NewSequencesBecomeActiveAndKeepTabOrder)
{
    load(Project {});
    ASSERT_EQ(model->sequenceNames().size(), 1);
    EXPECT_FALSE(tabID(0).has_value());
    EXPECT_EQ(tabNames(), QStringList {"Main cut"});

    (void)model->newSequence();
    EXPECT_EQ(model->status(), QStringLiteral("Now editing \"Sequence 2\"."));
    (void)model->newSequence();
    EXPECT_EQ(tabNames(), (QStringList {"Sequence 3", "Sequence 2", "Main cut"}));
    EXPECT_FALSE(tabID(0).has_value()) << "the active tab never carries an id";
    EXPECT_EQ(project().tracks.size(), Project {}.tracks.size());
    // Passes for missing markers and for an empty list alike, since both mean there are none.
    EXPECT_FALSE(project().markers.has_value() && !project().markers->isEmpty());

    // Each new sequence is made and opened in one undo step.
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("New sequence"));
    model->undo();
    EXPECT_EQ(tabNames(), (QStringList {"Sequence 2", "Main cut"}));
    model->undo();
    EXPECT_EQ(tabNames(), QStringList {"Main cut"});
}

TEST_F(SequenceTabs, SwitchingAwayAndBackRestoresTracksMarkersAndFrameSize)
{
    Project p;
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 4)};
    p.markers = QList<Marker> {Marker {.t = 1.5, .name = QStringLiteral("beat")}};
    p.settings.width = 1080;
    p.settings.height = 1920;
    p.settings.fps = 25;
    load(p);

    (void)model->newSequence(std::nullopt, false, std::nullopt, true);
    // Moved off zero so that the return to 0 after the switch can be seen.
    model->setPlayhead(3);
    const QUuid mainID = *tabID(1);
    EXPECT_TRUE(project().tracks[2].clips.isEmpty());
    EXPECT_EQ(project().settings.fps, 25) << "a sequence without settings inherits the frame settings";

    // The rate is changed while the main cut, loaded at 25, is parked: switching back restores its
    // 1080 by 1920 frame but leaves the rate at 30.
    Project changedRate = project();
    changedRate.settings.fps = 30;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = changedRate; });
    (void)model->switchSequence(mainID);
    EXPECT_EQ(project().tracks, p.tracks);
    EXPECT_EQ(project().markers, p.markers);
    EXPECT_EQ(project().settings.width, 1080);
    EXPECT_EQ(project().settings.height, 1920);
    EXPECT_EQ(project().settings.fps, 30) << "the frame rate stays the project's";
    EXPECT_EQ(project().activeSequenceID, mainID);
    EXPECT_EQ(model->status(), QStringLiteral("Now editing \"Main cut\"."));
    EXPECT_EQ(model->playhead(), 0);
    EXPECT_TRUE(model->selection() == Selection::none());
}

TEST_F(SequenceTabs, DuplicateGivesNewIdsAndAUniqueName)
{
    Project p;
    const QUuid media = QUuid::createUuid();
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 4, media)};
    SequenceStore parked;
    // Takes the name the duplicate would get first, so the copy of the main cut has to become
    // "Main cut copy 2".
    parked.name = QStringLiteral("Main cut copy");
    p.otherSequences = QList<SequenceStore> {parked};
    load(p);

    (void)model->newSequence(std::nullopt, true, std::nullopt, false);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(model->status().isEmpty());
    // The duplicate is not opened, so it joins the parked sequences, at the front, ahead of the
    // one already there.
    const SequenceStore& copy = project().otherSequences->front();
    EXPECT_EQ(copy.name, QStringLiteral("Main cut copy 2"));
    ASSERT_EQ(copy.tracks.size(), p.tracks.size());
    EXPECT_NE(copy.tracks[2].id, p.tracks[2].id);
    EXPECT_NE(copy.tracks[2].clips[0].id, p.tracks[2].clips[0].id);
    // Tracks and clips get new ids, but the copied clip still points to the same media.
    EXPECT_EQ(copy.tracks[2].clips[0].mediaID, media);

    // A given name is used as it is, even when another tab has it.
    (void)model->newSequence(QStringLiteral("Main cut copy"), false, std::nullopt, false);
    EXPECT_EQ(project().otherSequences->front().name, QStringLiteral("Main cut copy"));
}

TEST_F(SequenceTabs, RenameAndDelete)
{
    load(Project {});
    (void)model->newSequence(std::nullopt, false, std::nullopt, false);
    const QUuid parked = *tabID(1);
    // Drops the step made by adding the sequence, so that the counts below start at zero.
    model->clearHistory();

    (void)model->renameSequence(std::nullopt, QString());
    // A rename without an id goes to the active sequence, whose name the project holds apart from
    // the parked ones.
    EXPECT_EQ(project().activeSequenceName, QString());
    EXPECT_EQ(project().sequenceTitle(), QString()) << "an empty name is kept, not replaced by Main cut";
    (void)model->renameSequence(parked, QStringLiteral("B-roll"));
    EXPECT_EQ(tabNames(), (QStringList {"", "B-roll"}));
    EXPECT_EQ(steps(), 2u);

    (void)model->renameSequence(QUuid::createUuid(), QStringLiteral("nobody"));
    (void)model->deleteSequence(QUuid::createUuid());
    (void)model->switchSequence(QUuid::createUuid());
    EXPECT_EQ(steps(), 2u) << "unknown ids change nothing";

    (void)model->deleteSequence(parked);
    EXPECT_EQ(model->sequenceNames().size(), 1);
    EXPECT_EQ(steps(), 3u);
}

} // namespace

} // namespace tx::test
