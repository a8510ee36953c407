// The titled, collapsible box in which inspector sections are drawn: a header with a disclosure
// chevron and the title (a click on either toggles), an optional accessory at the header's right
// end, and the content below while open. The open flag belongs to the box on screen; it is not
// stored anywhere. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QVBoxLayout;

namespace tx {

class Disclosure;

class Group2 : public QWidget, public Themed {
    Q_OBJECT
public:
    // The group takes ownership of content and trailing (which may be null).
    Group2(const QString& title, const Look& look, QWidget* content, bool open = true,
        QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    bool isOpen() const;
    void setOpen(bool open);
    Disclosure* header() const { return header_; }
    QWidget* content() const { return content_; }
    QWidget* trailing() const { return trailing_; }

signals:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    Disclosure* header_;
    QWidget* content_;
    QWidget* trailing_;
};

} // namespace tx
