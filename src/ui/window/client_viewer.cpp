/*
 * Shows one content widget edge to edge in a frameless black window. Escape and a double click
 * only call the close action; the window does not close itself.
 */
#include "ui/window/client_viewer.h"

#include "ui/theme/spacing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tx {

ClientViewer::ClientViewer(std::function<void()> close)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("clientViewer"));
    setWindowTitle(QStringLiteral("Client Viewer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
}

void ClientViewer::setContent(QWidget* content)
{
    // The window owns its content and deletes the previous one here, so the widget already shown
    // must not be passed again.
    delete content_;
    content_ = content;
    if (content_) {
        layout()->addWidget(content_);
        // A double click on the picture closes the window as one on the black does.
        content_->installEventFilter(this);
    }
}

void ClientViewer::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void ClientViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && close_) {
        // Nothing of the window is touched after this call, as the action decides what becomes of
        // it.
        close_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClientViewer::mouseDoubleClickEvent(QMouseEvent*)
{
    if (close_)
        close_();
}

bool ClientViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::MouseButtonDblClick && close_) {
        close_();
        // Consumed here, so the same double click cannot also travel up to mouseDoubleClickEvent()
        // and ask for closing twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tx
