/*
 * Forwards the editor's playback calls to the media layer's player and turns what comes back, such
 * as states, waiting reasons, errors and frames, into the editor's own types. Status changes
 * return through a handler that the constructor installs and the destructor removes, and that
 * handler keeps the render meter in step with the player's clock.
 */
#include "render/media_preview_player.h"

#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "render/media_preview_item.h"
#include "render/render_meter.h"

namespace tx {

MediaPreviewPlayer::MediaPreviewPlayer(std::shared_ptr<Player> player, RenderMeter* meter)
    : player_(std::move(player))
    , meter_(meter ? *meter : RenderMeter::shared())
{
    // Playback runs once the player's clock does: the wait for the first frames and the sound
    // after play or a seek is not judged, or its pause would read as a slow frame rate.
    std::weak_ptr<Player> weak = player_;
    RenderMeter* m = &meter_;
    // The player stores this handler, so a strong pointer captured in it would keep the player
    // alive through itself. The meter is held by a plain pointer and has to outlive this object.
    player_->setStatusHandler([weak, m] {
        if (auto p = weak.lock())
            m->setPlaying(p->timeControlStatus() == Player::TimeControlStatus::playing);
    });
}

MediaPreviewPlayer::~MediaPreviewPlayer()
{
    // The handler goes first: the player is shared and may live on, and a later status change
    // could otherwise set the meter playing again.
    player_->setStatusHandler({});
    meter_.setPlaying(false);
}

void MediaPreviewPlayer::play()
{
    player_->play();
}

void MediaPreviewPlayer::pause()
{
    // Told directly rather than through the status handler, so judging has stopped before the
    // player is asked to pause.
    meter_.setPlaying(false);
    player_->pause();
}

double MediaPreviewPlayer::currentTime() const
{
    return player_->currentTime();
}

PreviewPlayer::TimeControl MediaPreviewPlayer::timeControlState() const
{
    switch (player_->timeControlStatus()) {
    case Player::TimeControlStatus::playing:
        return TimeControl::playing;
    case Player::TimeControlStatus::waitingToPlay:
        return TimeControl::waitingToPlay;
    case Player::TimeControlStatus::paused:
        break;
    }
    return TimeControl::paused;
}

QString MediaPreviewPlayer::waitingReason() const
{
    const Player::WaitingReason reason = player_->reasonForWaiting();
    if (reason == Player::WaitingReason::none)
        return {};
    return QString::fromUtf8(Player::text(reason));
}

void MediaPreviewPlayer::seek(
    double seconds, double toleranceBefore, double toleranceAfter, SeekCompletion done)
{
    player_->seek(seconds, toleranceBefore, toleranceAfter, std::move(done));
}

bool MediaPreviewPlayer::hasItem() const
{
    return player_->currentItem() != nullptr;
}

void MediaPreviewPlayer::replaceItem(std::shared_ptr<PreviewItem> item)
{
    // The cast gives null for a null item as well as for another kind of item, and both empty the
    // player.
    const auto* media = dynamic_cast<const MediaPreviewItem*>(item.get());
    player_->replaceCurrentItem(media ? media->item() : nullptr);
}

std::optional<QString> MediaPreviewPlayer::itemError() const
{
    if (const std::optional<MediaError> e = player_->error())
        return e->message;
    return std::nullopt;
}

void MediaPreviewPlayer::redrawCurrentFrame()
{
    player_->redrawCurrentFrame();
}

PreviewPlayer::ObserverToken MediaPreviewPlayer::addPeriodicTimeObserver(
    double interval, TimeObserver observer)
{
    return player_->addPeriodicTimeObserver(interval, std::move(observer));
}

void MediaPreviewPlayer::removeTimeObserver(ObserverToken token)
{
    player_->removeTimeObserver(token);
}

PreviewPlayer::ObserverToken MediaPreviewPlayer::addFrameSink(FrameSink sink)
{
    // An empty sink is not registered, as there would be nothing to call with a frame; its token
    // is 0.
    if (!sink)
        return 0;
    return player_->addFrameSink([sink = std::move(sink)](const PlayerFrame& f) { sink(frame(f)); });
}

void MediaPreviewPlayer::removeFrameSink(ObserverToken token)
{
    player_->removeFrameSink(token);
}

PreviewFrame MediaPreviewPlayer::frame(const PlayerFrame& frame)
{
    PreviewFrame out;
    out.time = frame.time;
    if (const PixelBufferRef& buffer = frame.buffer) {
        // The buffer reference travels with the raw pointer to its pixels, so that whoever holds
        // the frame keeps them alive. Without a buffer only the time is set.
        out.owner = buffer;
        out.bits = buffer->data();
        out.width = buffer->width();
        out.height = buffer->height();
        out.bytesPerRow = buffer->bytesPerRow();
    }
    return out;
}

} // namespace tx
