// A plain (not keyframed) slider row with the same caption and read-out columns as a keyframe
// slider, so both line up in an inspector section or a tool sheet: caption, continuous slider,
// read-out. Every movement hands the new value to the caller's setter; setValue() shows a stored
// value and never calls it. Main thread only.
#pragma once

#include "ui/kit/row_parts.h"
#include "ui/kit/themed.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tx {

class SliderTrack;

class ValueRow : public QWidget, public Themed {
    Q_OBJECT
public:
    using Setter = std::function<void(double)>;

    ValueRow(const QString& label, double value, double lo, double hi, const Look& look, Setter set,
        const QString& format = QStringLiteral("%.2f"), int readoutWidth = RowParts::readoutWidth,
        int captionWidth = RowParts::captionWidth, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setValue(double value);
    double value() const;
    const QString& label() const { return label_; }
    QString readoutText() const;
    // The read-out's colour, a member of the look: the LCD colour in the inspector's wells, the
    // text colour on a sheet's ground (where the LCD colour of light looks is too faint).
    void setReadoutInk(QColor Look::*ink, const Look& look);

    SliderTrack* slider() const { return slider_; }
    QLabel* readout() const { return readout_; }

private:
    QString label_;
    QString format_;
    Setter set_;
    QColor Look::*readoutInk_ = &Look::lcd;
    QLabel* caption_;
    SliderTrack* slider_;
    QLabel* readout_;
};

} // namespace tx
