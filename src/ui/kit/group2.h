// The titled, collapsible box in which inspector sections are drawn: a header with a disclosure
// chevron and the title (a click on either toggles), an optional accessory at the header's right
// end, and the content below while open. The open flag belongs to the box on screen; it is not
// stored anywhere. A click on the header of a group on screen shows or hides the content in an
// ease-out animation of 0.15 s (the content's height grows from or shrinks to nothing); setOpen()
// and groups not on screen change at once. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

namespace tx {

class Disclosure;

class Group2 : public QWidget, public Themed {
    Q_OBJECT
public:
    // The group takes ownership of content and trailing (which may be null).
    Group2(const QString& title, const Look& look, QWidget* content, bool open = true,
        QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    QString title() const;
    // A new caption for the header (a section whose subject changed kind); the open flag stays.
    void setTitle(const QString& title);
    bool isOpen() const;
    void setOpen(bool open);
    Disclosure* header() const { return header_; }
    QWidget* content() const { return content_; }
    QWidget* trailing() const { return trailing_; }
    // The running open/close animation, or null; tests drive it with setCurrentTime().
    QVariantAnimation* animation() const { return animation_; }

    static constexpr int animationMs = 150;

signals:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent(bool open, bool animated);

    Look look_;
    Disclosure* header_;
    QWidget* content_;
    QWidget* trailing_;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace tx
