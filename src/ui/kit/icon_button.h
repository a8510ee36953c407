// A borderless button showing one icon of our icon set in a given colour: the "+" of the sequence
// tabs and similar small affordances. The accessible name is the icon's name unless set.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tx {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    // iconSize: the icon's side in points (not scaled with the interface).
    IconButton(const QString& icon, double iconSize, const QColor& color, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    const QString& iconName() const { return icon_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    double iconSize_;
    QColor color_;
};

} // namespace tx
