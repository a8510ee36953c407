// One tab of the sequence strip: the sequence's name on a rounded plate, accent-coloured for the
// active sequence. It reports presses with their click number (our own counter, so a double click
// is known while the press is handled) and context-menu requests; the strip decides what they do.
#pragma once

#include "ui/kit/click_counter.h"
#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class SequenceTab : public QWidget, public Themed {
    Q_OBJECT
public:
    SequenceTab(const QString& name, bool active, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Each updates only when the value differs.
    void setName(const QString& name);
    void setActive(bool active);
    const QString& name() const { return name_; }
    bool active() const { return active_; }
    ClickCounter& clicks() { return clicks_; }

    QFont nameFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // clickCount: 1 for a single click, 2 or more for a double (or triple) click.
    void pressed(int clickCount);
    void menuRequested(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString name_;
    bool active_;
    Look look_;
    ClickCounter clicks_;
};

} // namespace tx
