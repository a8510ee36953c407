// The viewer's picture: paints the player's frames, the whole picture fitted into the surface and
// letterboxed in black, and, when asked, the dashed title-safe frame at 90 % of the surface. The
// viewer keeps the surface at the project's aspect ratio. Frames arrive through the player's frame
// sink on the main thread; the surface keeps the last one until the next. Main thread only.
#pragma once

#include "platform/media/player_frame.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

namespace tx {

class Player;

class PlayerSurface : public QWidget {
    Q_OBJECT
public:
    // player null: a surface that shows only what setFrame() hands it.
    explicit PlayerSurface(std::shared_ptr<Player> player, QWidget* parent = nullptr);
    ~PlayerSurface() override;

    // Sets the player only when it is another object, so an update never interrupts playback.
    void setPlayer(std::shared_ptr<Player> player);
    const std::shared_ptr<Player>& player() const { return player_; }
    void setFrame(const PlayerFrame& frame);
    const std::optional<PlayerFrame>& frame() const { return frame_; }
    void setSafeFrame(bool on);
    bool safeFrame() const { return safe_; }

    // The largest rectangle of the given aspect ratio (width ÷ height) centred in `area`.
    static QRectF aspectFit(const QRectF& area, double aspect);
    // The title-safe frame: 90 % of the surface's width and height, centred.
    static QRectF safeRect(const QRectF& surface);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Player> player_;
    std::uint64_t sink_ = 0;
    std::optional<PlayerFrame> frame_;
    bool safe_ = false;
};

} // namespace tx
