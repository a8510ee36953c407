// The control for every animatable number of the inspector: a caption, a continuous slider, a
// read-out and a keyframe diamond, showing a Keyframed value at a clip-local time. It never
// touches the model: each drag step and each diamond press hands the whole changed value (base
// and keys) to the caller's setter, which stores it (through EditorModel::update, so a drag
// becomes one undo step). The caller shows each newly stored value with setValue(), which never
// calls the setter, so the widget lives on through a drag while the project is replaced under it.
// Main thread only.
#pragma once

#include "model/keyframed.h"
#include "ui/kit/themed.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace tx {

class KeyDiamond;
class SliderTrack;

class KeyedSlider : public QWidget, public Themed {
    Q_OBJECT
public:
    using Setter = std::function<void(const Keyframed&)>;

    // local: clip-local seconds, never below 0. format: printf-style, one double ("%.0f°").
    KeyedSlider(const QString& label, const Keyframed& value, double lo, double hi, double local,
        const Look& look, Setter set, const QString& format = QStringLiteral("%.2f"),
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setValue(const Keyframed& value, double local);
    void setRange(double lo, double hi);

    const QString& label() const { return label_; }
    const Keyframed& value() const { return value_; }
    double local() const { return local_; }
    // The value at the clip-local time, as the slider and read-out show it.
    double shown() const { return value_.at(local_); }
    QString readoutText() const;
    QString diamondTooltip() const;

    SliderTrack* slider() const { return slider_; }
    KeyDiamond* diamond() const { return diamond_; }
    QLabel* readout() const { return readout_; }

    // The drag rule: the value after the slider moved to x at `local`. An animated value gets a
    // key there (replacing one within 0.02 s); an unanimated one a new base value.
    static Keyframed dragged(Keyframed k, double local, double x);
    // The diamond rule: removes the keys within 0.05 s of `local` (collapsing to a base value
    // when one key is left), else keys the shown value there (first keying the base at 0).
    static Keyframed diamondPressed(Keyframed k, double local);
    static QString tooltip(const Keyframed& k, double local);

private:
    void showValue();

    QString label_;
    Keyframed value_;
    double local_;
    Look look_;
    Setter set_;
    QString format_;
    QLabel* caption_;
    SliderTrack* slider_;
    QLabel* readout_;
    KeyDiamond* diamond_;
};

} // namespace tx
