// The viewer's picture: paints the preview's frames, the whole picture fitted into the surface and
// letterboxed in black, and, when asked, the dashed title-safe frame at 90 % of the surface. The
// viewer keeps the surface at the project's aspect ratio. Frames arrive through the editor's
// preview player (its frame sink) on the main thread; the surface keeps the last one until the
// next. Main thread only.
#pragma once

#include "editor/preview_player.h"

#include <QWidget>
#include <optional>

namespace tx {

class PlayerSurface : public QWidget {
    Q_OBJECT
public:
    // player null: a surface that shows only what setFrame() hands it. The player must outlive
    // the surface (the editor model's, which outlives its views).
    explicit PlayerSurface(PreviewPlayer* player, QWidget* parent = nullptr);
    ~PlayerSurface() override;

    // Sets the player only when it is another object, so an update never interrupts playback.
    void setPlayer(PreviewPlayer* player);
    PreviewPlayer* player() const { return player_; }
    void setFrame(const PreviewFrame& frame);
    const std::optional<PreviewFrame>& frame() const { return frame_; }
    void setSafeFrame(bool on);
    bool safeFrame() const { return safe_; }

    // The largest rectangle of the given aspect ratio (width ÷ height) centred in `area`.
    static QRectF aspectFit(const QRectF& area, double aspect);
    // The title-safe frame: 90 % of the surface's width and height, centred.
    static QRectF safeRect(const QRectF& surface);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewPlayer* player_ = nullptr;
    PreviewPlayer::ObserverToken sink_ = 0;
    std::optional<PreviewFrame> frame_;
    bool safe_ = false;
};

} // namespace tx
