// The collage sheet's live preview: the layout at the frame's aspect with, in each box, the middle
// thumbnail of the clip that would fill it (grey without one), the style's border and the box
// number. It reads only thumbnails already made; it starts no work. Main thread.
#pragma once

#include "model/media_item.h"
#include "tools/collage/collage_engine.h"

#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace tx {

class EditorDocument;

class CollagePreview : public QWidget {
    Q_OBJECT
public:
    using Thumbs = std::function<QList<QImage>(const MediaItem&)>;

    static constexpr double maxHeight = 260; // points

    CollagePreview(EditorDocument& model, Thumbs thumbs, QWidget* parent = nullptr);

    // What is drawn; sizes the widget to the frame's aspect within `width` and maxHeight.
    void setContent(const CollageLayout& layout, const CollageStyle& style, const QList<QUuid>& clipIDs,
        SizeD frame, double width);

    // One picture per clip: the middle thumbnail of its media item, none when missing.
    QList<std::optional<QImage>> pictures() const;
    // The whole preview drawn into a picture of `size` (tests and paintEvent).
    void draw(QPainter& p, QSizeF size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBox(QPainter& p, const QPainterPath& path, const QRectF& box, int index,
        const std::optional<QImage>& pic, double k) const;

    EditorDocument& model_;
    Thumbs thumbs_;
    CollageLayout layout_;
    CollageStyle style_;
    QList<QUuid> clipIDs_;
    SizeD frame_;
};

} // namespace tx
