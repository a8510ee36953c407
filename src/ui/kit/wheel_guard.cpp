#include "ui/kit/wheel_guard.h"

#include "ui/kit/value_control.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace tx::WheelGuard {

namespace {

// A control whose value the wheel would change.
bool holdsSetting(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const ValueControl*>(w);
}

// Clicks and Tab still reach the control; the wheel no longer gives it the focus, which would let
// the next notch change it.
void dropWheelFocus(QWidget* w)
{
    if (holdsSetting(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

// Hands the wheel to the control's parents, nearest first, as Qt hands on an event a widget
// ignores, until one takes it (a scroll area that scrolled) or a window is reached. Done here
// rather than left to Qt, which passes on only the events of the window system: a synthesized
// wheel (an accessibility tool, a test) would otherwise just stop.
void passOn(QWidget* control, QWheelEvent* event)
{
    QPointF at = event->position();
    QPointer<QWidget> from = control;
    for (QWidget* w = control; w && !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation);) {
        at = w->mapToParent(at);
        w = w->parentWidget();
        if (!w)
            break;
        QWheelEvent onward(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
            event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
        onward.setTimestamp(event->timestamp());
        QApplication::sendEvent(w, &onward);
        if (onward.isAccepted() || !from)
            break;
    }
}

class Filter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            dropWheelFocus(w);
            return false;
        }
        if (!passesOver(w))
            return false;
        passOn(w, static_cast<QWheelEvent*>(event));
        // Taken here whatever the parents did: Qt would otherwise hand it to them a second time.
        event->accept();
        return true;
    }
};

} // namespace

bool passesOver(const QWidget* widget)
{
    return widget && holdsSetting(widget) && !widget->hasFocus();
}

void install()
{
    // One filter per application object: a test program makes and ends several.
    static QPointer<Filter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new Filter(app);
    app->installEventFilter(installed);
    for (QWidget* w : QApplication::allWidgets())
        dropWheelFocus(w);
}

} // namespace tx::WheelGuard
