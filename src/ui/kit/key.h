// A hardware push-button: an optional icon and an engraved upper-case legend on a rounded key
// face, lit in the accent colour when its function is on. Its caller decides `lit` on every
// redraw; clicking emits clicked(). The accessible name is the title, else the icon's name, else
// "button". Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>
#include <optional>

namespace tx {

class Key : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    static constexpr double minHeight = 28;
    static constexpr double minIconOnlyWidth = 30;

    Key(const QString& title, const Look& look, std::optional<QString> icon = std::nullopt, bool lit = false,
        bool wide = false, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const Look& look() const { return look_; }
    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    const std::optional<QString>& iconName() const { return icon_; }
    void setLit(bool lit);
    bool lit() const { return lit_; }
    bool wide() const { return wide_; } // drawn the same; callers use it for layout

    static QString accessibleNameFor(const QString& title, const std::optional<QString>& icon);
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double iconSide() const;
    double contentWidth() const;

    QString title_;
    Look look_;
    std::optional<QString> icon_;
    bool lit_;
    bool wide_;
};

} // namespace tx
