// The keyframe diamond of a keyframe slider: a borderless button drawing a diamond, filled
// ("diamond.fill") when a key sits at the playhead and hollow ("diamond") otherwise, in the accent
// colour while the value is animated at all and the muted colour while it has no keys. Its
// accessible name is "Keyframe for " and the slider's label. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>

namespace tx {

class KeyDiamond : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    static constexpr double symbolSize = 10; // points

    KeyDiamond(const QString& label, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // filled: a key lies at the playhead; animated: the value has at least one key.
    void setState(bool filled, bool animated);
    bool filled() const { return filled_; }
    bool animated() const { return animated_; }
    QString symbol() const;
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    bool filled_ = false;
    bool animated_ = false;
};

} // namespace tx
