// The corner above the header column: the playhead timecode and, when the project has markers,
// previous/next marker buttons. The timecode follows the clock; the buttons follow the document.
// Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class EditorModel;
class IconButton;

class RulerCorner : public QWidget, public Themed {
    Q_OBJECT
public:
    RulerCorner(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const QString& timecode() const { return timecode_; }
    bool markerButtonsShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void setTime(double t);

    EditorModel& model_;
    Look look_;
    QString timecode_;
    IconButton* previous_;
    IconButton* next_;
};

} // namespace tx
