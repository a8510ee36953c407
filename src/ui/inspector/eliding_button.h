// A borderless text button (body 10.5, like RowParts::borderless) that gives up width when its row
// is narrow: it draws its text shortened with an ellipsis rather than being cut off, and keeps the
// whole text as its text and its tooltip. Main thread only.
#pragma once

#include <QPushButton>

namespace tx {

class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidingButton(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the current width: the whole text, or its start and an ellipsis.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the text may take inside the button's margins.
    int textRoom() const;
};

} // namespace tx
