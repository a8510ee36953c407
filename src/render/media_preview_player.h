// The editor model's preview player on the media layer's Player. Main thread only, like both. It
// tells the render meter when playback runs (the player's clock runs, from its status handler,
// which it takes), so that only playback is judged.
#pragma once

#include "editor/preview_player.h"

#include <memory>

namespace tx {

class Player;
struct PlayerFrame;
class RenderMeter;

class MediaPreviewPlayer : public PreviewPlayer {
public:
    // meter: null for RenderMeter::shared().
    explicit MediaPreviewPlayer(std::shared_ptr<Player> player, RenderMeter* meter = nullptr);
    ~MediaPreviewPlayer() override;

    // The player itself.
    Player& player() const { return *player_; }

    void play() override;
    void pause() override;
    double currentTime() const override;
    TimeControl timeControlState() const override;
    QString waitingReason() const override;
    void seek(double seconds, double toleranceBefore, double toleranceAfter, SeekCompletion done) override;
    bool hasItem() const override;
    // An item that is not a MediaPreviewItem empties the player.
    void replaceItem(std::shared_ptr<PreviewItem> item) override;
    std::optional<QString> itemError() const override;
    void redrawCurrentFrame() override;
    // The player already pauses at the end of its item.
    void setPausesAtEnd() override { }
    ObserverToken addPeriodicTimeObserver(double interval, TimeObserver observer) override;
    void removeTimeObserver(ObserverToken token) override;
    ObserverToken addFrameSink(FrameSink sink) override;
    void removeFrameSink(ObserverToken token) override;

    // The player's frame as the viewers take it; it shares the player's pixels.
    static PreviewFrame frame(const PlayerFrame& frame);

private:
    std::shared_ptr<Player> player_;
    RenderMeter& meter_;
};

} // namespace tx
