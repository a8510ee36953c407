// The transport of the editor model: play and pause, the playback tick, seeks with at most one in
// flight, scrubbing with its settle seek and its one log line per gesture, frame steps, and the
// swap of the player's item under the playhead after a rebuild.
//
// Owned by EditorModel, whose transport operations forward here. It owns the preview player and
// the playhead clock; it reads the project, the zoom and snapping from the model and reports a
// playback failure in the model's status. Main thread only: player completions arrive on any
// thread and only post their work back through the scheduler.
#pragma once

#include "editor/playhead_clock.h"
#include "editor/preview_player.h"
#include "editor/scrub_stats.h"
#include "editor/seek_mode.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class EditorModel;
class ErrorLog;
class Scheduler;

class Transport : public QObject {
    Q_OBJECT
public:
    static constexpr double tickInterval = 1.0 / 30; // seconds between playhead updates in playback
    static constexpr double observerInterval = 0.25; // seconds of player time
    static constexpr double scrubSettle = 0.12; // seconds a drag must rest for an exact picture

    // A null player stands in for one that never has an item, so seeks only move the playhead.
    Transport(EditorModel& model, std::unique_ptr<PreviewPlayer> player, Clock& clock, Scheduler& scheduler,
        ErrorLog& log);
    ~Transport() override;

    // Lets the player pause at its end and installs its periodic time observer (start-up).
    void attachPlayer();

    PlayheadClock& clock() { return playhead_; }
    const PlayheadClock& clock() const { return playhead_; }
    double playhead() const { return playhead_.t(); }
    // Notifies playheadChanged() only while paused and not scrubbing, then moves the clock. The
    // playhead is always a finite time within the timeline: NaN and negative times are held to 0,
    // times past the end (infinity too) to the end.
    void setPlayhead(double seconds);
    bool playing() const { return playing_; }
    bool loop() const { return loop_; }
    void setLoop(bool on);
    // Where the playhead stands at the end of the timeline: the first time at which the viewer shows
    // its last frame (FrameGrid::lastFrame), so that the timecode there names the last picture
    // rather than the frame after it, which the viewer cannot show.
    double lastFrame() const;

    // Playing from the last frame (or within 0.05 s of the end) starts again from 0. Playback that
    // reaches the end stops on the last frame (lastFrame()), where the End key goes too.
    void togglePlay();
    void seek(double seconds, SeekMode mode);
    void scrub(double seconds);
    void dragPlayhead(double seconds);
    void endScrub();
    // Pauses, then an exact seek to the start of the frame `frames` away from the one the viewer
    // shows (FrameGrid::stepped).
    void step(int frames);

    bool isScrubbing() const { return isScrubbing_; }
    const ScrubStats& scrubStats() const { return scrubStats_; }
    bool seekInFlight() const { return seekInFlight_; }
    // Set while a new item is swapped in and the player seeks it to the playhead.
    bool rebuilding() const { return rebuilding_; }
    PreviewPlayer& player() { return *player_; }
    // Wall-clock anchor of playback (clock seconds) and the playhead time at that anchor.
    double playStartWall() const { return playStartWall_; }
    double playStartTime() const { return playStartTime_; }

    // While paused, after a change the renderer picks up from its copy: the current frame again.
    void refreshStill();
    // Puts a newly built item in the player under the playhead; playback goes on when it ran.
    void replaceItem(std::shared_ptr<PreviewItem> item);

signals:
    // The playhead moved while paused and not scrubbing, or a scrub ended.
    void playheadChanged();
    // Playing or loop changed.
    void transportChanged();

private:
    struct PendingSeek {
        double time; // seconds, already on the 1/600 s grid
        SeekMode mode;
        double asked; // clock seconds
    };

    void setPlaying(bool on);
    void observePlayerTime(double seconds);
    void startTicking();
    void stopTicking();
    void advanceNeedle();
    void startSeek(double time, SeekMode mode, double asked);
    void seekLanded(std::uint64_t generation, double asked, SeekMode mode);
    void finishScrubReport();
    void stopPlaybackAfterError(const QString& message);
    double now() const;
    double duration() const;
    // seconds held to [0, the project's duration]; NaN to 0.
    double withinTimeline(double seconds) const;

    EditorModel& model_;
    std::unique_ptr<PreviewPlayer> player_;
    Clock& time_;
    Scheduler& scheduler_;
    ErrorLog& log_;
    // Guards callbacks that may outlive the transport (timers, seek completions).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    PlayheadClock playhead_;
    bool playing_ = false;
    bool loop_ = false;
    std::optional<PreviewPlayer::ObserverToken> timeObserver_;
    std::uint64_t tick_ = 0; // scheduler handle; 0 when not ticking
    double playStartWall_ = 0; // clock seconds
    double playStartTime_ = 0; // playhead seconds at playStartWall_
    bool seekInFlight_ = false;
    std::uint64_t seekGen_ = 0;
    std::optional<PendingSeek> pendingSeek_;
    bool isScrubbing_ = false;
    ScrubStats scrubStats_;
    double lastScrubT_ = 0;
    std::optional<double> lastScrubWall_;
    std::uint64_t settleTimer_ = 0;
    bool stallNoted_ = false;
    bool rebuilding_ = false;
};

} // namespace tx
