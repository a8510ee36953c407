// Paints one card of the media bin's grid: the picture area (first thumbnail scaled to fill, or the
// film or waveform symbol on black), the duration badge, the OFFLINE badge and the name. Reads only
// the list model's roles, so painting never waits for a thumbnail. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QStyledItemDelegate>

namespace tx {

class MediaCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double pictureHeight = 78; // points
    static constexpr double minColumn = 140; // points
    static constexpr double spacing = 8; // between columns and rows

    MediaCardDelegate(const Look& look, QObject* parent = nullptr);

    void setLook(const Look& look) { look_ = look; }
    // The card's height: the picture, 4 points, one line of the name.
    static int cardHeight();

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Look look_;
};

} // namespace tx
