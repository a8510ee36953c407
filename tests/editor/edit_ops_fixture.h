// A ready editor model on fakes with helpers to load a project without an undo step and to build
// clips, media and linked pairs for the timeline edit operation tests.
#pragma once

#include "editor_fakes.h"

namespace tx::test {

class EditOps : public EditorFixture {
protected:
    void SetUp() override { make(); }

    // Replaces the project without recording an undo step.
    void load(const Project& p)
    {
        model->setSuppressUndo(true);
        model->setProject(p, {});
        model->setSuppressUndo(false);
        model->clearHistory();
    }

    const Project& project() const { return model->project(); }
    const QList<Clip>& clips(int track) const { return model->project().tracks[track].clips; }
    std::size_t steps() const { return model->undoStack().size(); }

    // Checks that the last call added exactly one undo step and that undo brings back `before`.
    void expectOneUndoStepBackTo(const Project& before)
    {
        ASSERT_EQ(steps(), 1u);
        model->undo();
        EXPECT_EQ(project(), before);
    }

    static MediaItem media(double duration, bool audio = true, bool image = false)
    {
        MediaItem m;
        m.name = QStringLiteral("m");
        m.url = QUrl::fromLocalFile(QStringLiteral("/tmp/m.mov"));
        m.duration = duration;
        m.hasVideo = true;
        m.hasAudio = audio;
        m.isImage = image;
        return m;
    }

    // Default tracks: 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
    static Project linkedPair(double start, double duration, bool soundLocked = false)
    {
        Project p;
        const QUuid link = QUuid::createUuid();
        Clip picture = makeClip(QStringLiteral("P"), start, duration);
        picture.linkID = link;
        picture.muted = true;
        Clip sound = makeClip(QStringLiteral("P (sound)"), start, duration);
        sound.linkID = link;
        p.tracks[2].clips = {picture};
        p.tracks[3].clips = {sound};
        p.tracks[3].locked = soundLocked;
        return p;
    }
};

} // namespace tx::test
