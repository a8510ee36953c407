// A small engraved caption on a panel: upper case, heavy body face with wide tracking, the look's
// secondary colour, and a hard dark edge 0.6 pt above the letters. Takes its ideal size; never
// truncated or wrapped. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class Label2 : public QWidget, public Themed {
    Q_OBJECT
public:
    Label2(const QString& text, const Look& look, double size = 9.5, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Updates only when the text differs, so an unchanged label costs nothing.
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // What is drawn: the text in upper case.
    QString shownText() const { return text_.toUpper(); }
    QFont labelFont() const;
    // The colour the text is drawn in: the look's soft colour at 80 %, over whatever lies under it.
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Look look_;
    double size_;
};

} // namespace tx
