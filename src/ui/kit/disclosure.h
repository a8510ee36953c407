// The header button of a collapsible group: a chevron ("chevron.down" open, "chevron.right"
// closed) and an engraved caption; a click anywhere on it toggles. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>

namespace tx {

class Label2;

class Disclosure : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    Disclosure(const QString& title, bool open, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QString chevron() const;
    Label2* label() const { return label_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool open_;
    Look look_;
    Label2* label_;
};

} // namespace tx
