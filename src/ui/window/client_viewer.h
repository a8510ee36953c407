// The client viewer: a borderless black window covering a whole screen with nothing but the
// picture of the editor's player (a second surface on the same player, so nothing is decoded
// twice). Esc, while it is the active window, or a double click anywhere closes it through the
// close action. Main thread only.
#pragma once

#include <QWidget>
#include <functional>

namespace tx {

class ClientViewer : public QWidget {
    Q_OBJECT
public:
    explicit ClientViewer(std::function<void()> close);

    // The picture, filling the window; null: black only.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> close_;
    QWidget* content_ = nullptr;
};

} // namespace tx
