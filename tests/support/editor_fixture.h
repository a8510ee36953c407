// The editor model of the tests: fakes of its seams (player, builder, session), EditorFixture that
// wires them with a ManualClock and a ManualScheduler, and EditOps, a ready model with helpers for
// the edit operation tests.
#pragma once

#include "editor/clip_scope.h"
#include "editor/composition_builder.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "editor/preview_player.h"
#include "editor/session_sink.h"
#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace tx::test {

struct FakeItem : PreviewItem {
    explicit FakeItem(int n)
        : number(n)
    {
    }
    int number;
};

// Completes every seek exactly once: when a test lands it, or interrupted when the item is swapped.
class FakePlayer : public PreviewPlayer {
public:
    struct Seek {
        double time;
        double toleranceBefore;
        double toleranceAfter;
        SeekCompletion done;
    };

    void play() override
    {
        ++plays;
        if (!ignoresPlay)
            state = TimeControl::playing;
    }
    void pause() override
    {
        ++pauses;
        state = TimeControl::paused;
    }
    double currentTime() const override { return time; }
    TimeControl timeControlState() const override { return state; }
    QString waitingReason() const override { return reason; }
    void seek(double t, double before, double after, SeekCompletion done) override
    {
        seeks.push_back({t, before, after, done});
        if (done)
            inFlight.push_back({t, before, after, std::move(done)});
        else
            time = t;
    }
    bool hasItem() const override { return item != nullptr; }
    void replaceItem(std::shared_ptr<PreviewItem> next) override
    {
        item = std::move(next);
        // The old item's seeks end unfinished.
        auto interrupted = std::move(inFlight);
        inFlight.clear();
        for (auto& s : interrupted)
            s.done(false);
    }
    std::optional<QString> itemError() const override { return error; }
    void redrawCurrentFrame() override { ++redraws; }
    void setPausesAtEnd() override { pausesAtEnd = true; }
    ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) override
    {
        observerInterval = interval;
        this->observer = std::move(observer);
        return 7;
    }
    void removeTimeObserver(ObserverToken) override { observer = nullptr; }

    // Lands the oldest seek in flight.
    void land()
    {
        ASSERT_FALSE(inFlight.empty());
        Seek s = std::move(inFlight.front());
        inFlight.pop_front();
        time = s.time;
        s.done(true);
    }

    std::shared_ptr<PreviewItem> item;
    double time = 0;
    TimeControl state = TimeControl::paused;
    QString reason;
    std::optional<QString> error;
    int plays = 0;
    int pauses = 0;
    int redraws = 0;
    bool pausesAtEnd = false;
    bool ignoresPlay = false; // play() is counted but the player stays as it is (a stuck player)
    double observerInterval = 0;
    TimeObserver observer;
    std::vector<Seek> seeks; // every seek asked for, in order
    std::deque<Seek> inFlight; // seeks with a completion that have not landed
};

// Records every build; completes at once with a new item unless told to hold builds back.
class FakeBuilder : public CompositionBuilder {
public:
    explicit FakeBuilder(LiveProject& live)
        : live_(live)
    {
    }

    void build(const Project& project, bool exporting, Completion done) override
    {
        builds.push_back(project);
        exportFlags.push_back(exporting);
        if (hold) {
            held.push_back(std::move(done));
            return;
        }
        done(nextResult());
    }

    Result nextResult()
    {
        if (failWith)
            return Result {std::nullopt, *failWith};
        return Result {BuiltMovie {std::make_shared<FakeItem>(int(builds.size())), 1.0}, {}};
    }

    void release(std::size_t i = 0)
    {
        auto done = std::move(held.at(i));
        held.erase(held.begin() + long(i));
        done(nextResult());
    }

    std::vector<Project> builds;
    std::vector<bool> exportFlags;
    bool hold = false;
    std::optional<QString> failWith;
    std::vector<Completion> held;

private:
    LiveProject& live_;
};

class FakeSession : public SessionSink {
public:
    struct Noted {
        Project project;
        std::optional<QUrl> fileURL;
        bool dirty;
    };
    void note(const Project& p, const std::optional<QUrl>& url, bool dirty) override
    {
        notes.push_back({p, url, dirty});
    }
    std::optional<Restored> load() override
    {
        ++loads;
        return stored;
    }
    void adopt(const Project& p, const std::optional<QUrl>& url, bool dirty) override
    {
        adopted.push_back({p, url, dirty});
    }

    std::optional<Restored> stored;
    int loads = 0;
    std::vector<Noted> notes;
    std::vector<Noted> adopted;
};

inline Clip makeClip(
    const QString& name, double start, double duration, std::optional<QUuid> media = std::nullopt)
{
    Clip c;
    c.name = name;
    c.start = start;
    c.duration = duration;
    c.mediaID = media;
    return c;
}

// A picture and its separated sound, linked: "<name>" on track `video`, "<name> (sound)" on `audio`.
inline void addLinkedPair(
    Project& p, const QString& name, double start, double duration, int video, int audio)
{
    const QUuid link = QUuid::createUuid();
    Clip picture = makeClip(name, start, duration);
    picture.linkID = link;
    picture.muted = true;
    Clip sound = makeClip(name + QStringLiteral(" (sound)"), start, duration);
    sound.linkID = link;
    p.tracks[video].clips.append(picture);
    p.tracks[audio].clips.append(sound);
}

// The linked pairs the cut tables start from, at 25 fps: A (0–5 s) and B (5–10 s), pictures on
// Video 1, sounds on Audio 1.
inline Project twoLinkedPairs()
{
    Project p;
    p.settings.fps = 25;
    addLinkedPair(p, QStringLiteral("A"), 0, 5, 2, 3);
    addLinkedPair(p, QStringLiteral("B"), 5, 5, 2, 3);
    return p;
}

// The first clip called `name` and, in `track`, its track's index; null when there is none.
inline const Clip* findClipNamed(const Project& p, const QString& name, int* track = nullptr)
{
    for (int t = 0; t < p.tracks.size(); ++t)
        for (const Clip& c : p.tracks[t].clips)
            if (c.name == name) {
                if (track)
                    *track = t;
                return &c;
            }
    return nullptr;
}

// A model on fakes and a manual clock. Members are destroyed model first.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
        : log(clock, [this] { return dir->path(); })
    {
    }
    // An edit that changed a track outside its scope is a fault of the operation: every test on
    // the model fails on one it did not ask for.
    ~EditorFixture() override { EXPECT_EQ(logText().count(QStringLiteral("outside its scope")), strayEdits); }

    void make() { makeOn(session); }
    // The model on fakes with `sink` as its session store.
    void makeOn(SessionSink& sink)
    {
        EditorServices s;
        s.clock = &clock;
        s.scheduler = &scheduler;
        auto p = std::make_unique<FakePlayer>();
        player = p.get();
        s.player = std::move(p);
        builder = std::make_shared<FakeBuilder>(live);
        s.builder = builder;
        s.session = &sink;
        s.live = &live;
        s.log = &log;
        s.hooks = hooks;
        model = std::make_unique<EditorModel>(std::move(s));
    }

    // Makes the model and lets the forced first build land, so the player has an item.
    void makeReady()
    {
        make();
        scheduler.runPending();
        while (!player->inFlight.empty())
            landSeek();
    }

    // A ready model showing `p`: put in place without an undo step, its build and seeks landed.
    void makeReadyWith(const Project& p)
    {
        makeReady();
        putProject(p);
        scheduler.advance(0.2);
        while (!player->inFlight.empty())
            landSeek();
    }

    // Replaces the project without recording an undo step.
    void putProject(const Project& p)
    {
        model->setSuppressUndo(true);
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->setSuppressUndo(false);
    }

    void landSeek()
    {
        player->land();
        scheduler.runPending();
    }

    // A project with one video clip "A" at 0..5 and "B" at 5..8 on "Video 1" and a marker at 9.
    static Project sample()
    {
        Project p;
        p.tracks[2].clips = {makeClip("A", 0, 5), makeClip("B", 5, 3)};
        p.markers = QList<Marker> {Marker {QUuid::createUuid(), 9.0, "M"}};
        return p;
    }

    QString logText()
    {
        log.flush();
        return log.text();
    }

    int strayEdits = 0; // edits outside their scope a test makes on purpose
    std::unique_ptr<QTemporaryDir> dir = makeTempDir();
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    LiveProject live;
    ErrorLog log;
    FakeSession session;
    EditorHooks hooks;
    FakePlayer* player = nullptr;
    std::shared_ptr<FakeBuilder> builder;
    std::unique_ptr<EditorModel> model;
};

// A ready editor model on fakes with helpers to load a project without an undo step and to build
// clips, media and linked pairs for the timeline edit operation tests.
class EditOps : public EditorFixture {
protected:
    void SetUp() override { make(); }

    // Replaces the project without recording an undo step, and forgets the history before it.
    void load(const Project& p)
    {
        putProject(p);
        model->clearHistory();
    }

    const Project& project() const { return model->project(); }
    const QList<Clip>& clips(int track) const { return model->project().tracks[track].clips; }
    std::size_t steps() const { return model->undoStack().size(); }

public:
    // The id of the first clip named `name`; a null id when there is none.
    QUuid idOf(const QString& name) const
    {
        const Clip* c = findClipNamed(model->project(), name);
        return c ? c->id : QUuid();
    }

protected:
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

// EditOps with snapping off, for drags that must land where they are let go.
class UnsnappedEditOps : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        model->setSnapping(false);
    }
};

} // namespace tx::test
