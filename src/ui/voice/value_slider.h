// A labelled slider over a range of real numbers with a printf-style readout ("%.0f dB").
// Main thread.
#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace tx {

class ValueSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int steps = 1000; // slider positions across the range

    ValueSlider(const QString& label, double value, double low, double high, const QString& format,
        QWidget* parent = nullptr);

    double value() const { return value_; }
    // Limited to the range; the readout follows.
    void setValue(double v);
    QString readout() const;
    QSlider* slider() const { return slider_; }
    QString label() const { return label_; }

signals:
    void valueChanged(double value);

private:
    QString label_;
    double value_;
    double low_, high_;
    QString format_;
    QSlider* slider_;
    QLabel* readout_;
};

} // namespace tx
