// The locked-track table's fixture: a project whose tracks can be locked, a caption job service and
// a loudness measurement on a pool of its own, shared by the folder's test files.
#pragma once

#include "audio/audio_edit_hooks.h"
#include "audio/loudness.h"
#include "editor/dialog_fakes.h"
#include "media/media_drops.h"
#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "support/editor_fixture.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/fake_recognizer.h"

#include <atomic>
#include <functional>

namespace tx::test {

// Tracks of the project below: the captions' two tracks on top, then the default five.
inline constexpr int lockedHighlight = 0;
inline constexpr int lockedCaptions = 1;
inline constexpr int lockedV2 = 3;
inline constexpr int lockedV1 = 4;
inline constexpr int lockedA1 = 5;
inline const QList<int> lockedVideo {0, 1, 2, 3, 4};
inline const QList<int> lockedEvery {0, 1, 2, 3, 4, 5, 6};

// The operations of the tools, the browser, the media layer and the sound edits against a project
// whose track they are about is locked: each is refused (or, where it returns nothing, says the
// refusal on the status line), and the project and the undo history stay as they were.
class LockedTools : public EditOps {
protected:
    void SetUp() override
    {
        // Loudness is "measured" at once, on a pool of the test's own.
        hooks.audio = std::make_shared<AudioEditHooks>();
        hooks.audio->measurePool = &measurePool;
        hooks.audio->measure = [this](const QString&, double, double) {
            measured.fetch_add(1);
            return std::optional<Loudness::Result>(Loudness::Result {-30, -6});
        };
        EditOps::SetUp();
        CaptionJobs::Services s;
        s.recognizer = &recognizer;
        s.defaults = &defaults;
        s.clock = &clock;
        s.temporaryRoot = dir->path();
        jobs = std::make_unique<CaptionJobs>(s);
    }
    void TearDown() override
    {
        measurePool.waitForDone();
        jobs.reset();
    }

    // A wide movie with sound: "A" 0..4 and "B" 4..8 on Video 1, its sound "S" 0..8 on Audio 1 (the
    // music), "P" on Video 2; a caption and its highlight on the captions' tracks; `locked` locked.
    Project base(const QList<int>& locked)
    {
        Project p;
        MediaItem movie = media(30);
        movie.size = SizeD {1920, 800};
        p.media = {movie};
        Track highlight;
        highlight.name = Captions::highlightTrackName;
        Track captions;
        captions.name = Captions::trackName;
        Clip line = makeClip(QStringLiteral("Hello"), 0, 2);
        line.kind = Clip::ClipKind::title;
        line.title = TitleSettings {};
        line.title->text = QStringLiteral("Hello");
        captions.clips = {line};
        highlight.clips = {makeClip(QStringLiteral("word"), 0, 1)};
        p.tracks.insert(0, captions);
        p.tracks.insert(0, highlight);
        Clip a = makeClip(QStringLiteral("A"), 0, 4, movie.id);
        a.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
        p.tracks[lockedV1].clips = {a, makeClip(QStringLiteral("B"), 4, 4, movie.id)};
        p.tracks[lockedV2].clips = {makeClip(QStringLiteral("P"), 10, 4, movie.id)};
        p.tracks[lockedA1].clips = {makeClip(QStringLiteral("S"), 0, 8, movie.id)};
        for (int i : locked)
            p.tracks[i].locked = true;
        return p;
    }

    void start(const QList<int>& locked)
    {
        load(base(locked));
        model->setPlayhead(2);
        model->setSelection(Selection::clip(clipOn(lockedV1, 0)));
        model->setStatus(QStringLiteral("before"));
    }

    QUuid clipOn(int track, int index) const { return project().tracks[track].clips[index].id; }
    QUuid trackAt(int track) const { return project().tracks[track].id; }

    // A void operation's outcome, read from the status line: refused when it says the lock's text
    // there, else done when it made an undo step.
    EditResult said() const
    {
        if (steps() > 0)
            return EditResult::done();
        return model->status() == u"before" ? EditResult::unchanged() : EditResult::refused(model->status());
    }

    static const Preset& look()
    {
        for (const Preset& p : Library::presets())
            if (!p.ref().layers.isEmpty())
                return p;
        return Library::presets().front();
    }

    QList<DroppedItem> dropOfTheMovie() const { return {DroppedItem {project().media[0].url.toEncoded()}}; }

    Defaults defaults;
    FakeDialogs dialogs;
    FakeRecognizer recognizer;
    std::unique_ptr<CaptionJobs> jobs;
    JobLane measurePool {2};
    std::atomic<int> measured {0};
};

struct LockedCase {
    const char* name;
    QList<int> locked;
    std::function<EditResult()> run;
};

} // namespace tx::test
