// A themed plate that groups controls: a rounded face (brushed gradient, or the carbon weave in
// carbon looks) with shading, a bevelled edge and two screws at its top corners. Its content is
// laid out in contentLayout(), inset by the padding. The face takes the panel brightness and
// contrast from the settings each time it is painted. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/theme/settings_hub.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tx {

class Panel : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;
    static constexpr double screwInset = 5;

    explicit Panel(const Look& look, double padding = 12, bool screws = true, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const Look& look() const { return look_; }
    // The settings the face's brightness and contrast come from; the shared hub by default.
    void setSettings(SettingsHub* hub) { hub_ = hub; }
    QVBoxLayout* contentLayout() const { return layout_; }

    // Brushed lines: one line of height 1 at every even row, y = 2·i, while y < height.
    static int brushedLineCount(int height);
    // Thirteen opacity levels from 0.02 to about 0.043 in a fixed, irregular order.
    static double brushedLineOpacity(int index);
    // The face, before clipping: gradient (or weave), brushed lines and shading, with brightness
    // added and contrast applied around mid grey. Opaque, device-independent pixels.
    static QImage face(QSize size, const Look& look, double brightness, double contrast);
    // The same with the weave given (carbon looks); a null weave leaves the plain ground.
    static QImage face(QSize size, const Look& look, double brightness, double contrast, const QImage& weave);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    bool screws_;
    QVBoxLayout* layout_;
    QPointer<SettingsHub> hub_;
};

} // namespace tx
