// The maker credit of the top bar: "by Kalmora · KLMR" in the accent colour, a link to the maker's
// web page. Kept at its natural width; the neighbours give way. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/theme/look.h"

#include <QUrl>
#include <QWidget>
#include <functional>

namespace tx {

class BrandCredit : public QWidget, public Themed {
    Q_OBJECT
public:
    BrandCredit(const Look& look, std::function<void(const QUrl&)> openUrl, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    static QString text();
    QFont textFont() const;
    QColor textColor() const { return look_.accent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look look_;
    std::function<void(const QUrl&)> openUrl_;
};

} // namespace tx
