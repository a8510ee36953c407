/*
 * Presents a knob to assistive technology. Once install() has registered the factory, Qt calls it
 * with an object's class name and gets an interface for a knob. The interface keeps no copy of the
 * knob's state: names, values and bounds are read from the knob at each request, and changes go
 * back through Knob::step() and Knob::adjust().
 */
#include "ui/kit/knob_accessible.h"

#include "ui/kit/knob.h"

#include <algorithm>
#include <cmath>

namespace tx {

KnobAccessible::KnobAccessible(Knob* knob)
    : QAccessibleWidget(knob, QAccessible::Dial, knob->label())
{
}

void KnobAccessible::install()
{
    // A function-local static is initialised once, so later calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            // The string must match the class name Qt's meta-object reports, namespace included;
            // renaming the class breaks the match silently. The static_cast relies on this test,
            // and a null result lets Qt look further.
            if (className == QLatin1String("tx::Knob") && object && object->isWidgetType())
                return new KnobAccessible(static_cast<Knob*>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

Knob* KnobAccessible::knob() const
{
    return static_cast<Knob*>(widget());
}

QString KnobAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return knob()->label();
    case QAccessible::Value:
        return knob()->valueText();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* KnobAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The explicit cast matters: with two base classes the value interface sits at another address
    // than the object, and a void* cannot be adjusted afterwards.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QStringList KnobAccessible::actionNames() const
{
    return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
}

void KnobAccessible::doAction(const QString& actionName)
{
    if (actionName == QAccessibleActionInterface::increaseAction())
        knob()->step(+1);
    else if (actionName == QAccessibleActionInterface::decreaseAction())
        knob()->step(-1);
}

QVariant KnobAccessible::currentValue() const
{
    return knob()->value();
}

void KnobAccessible::setCurrentValue(const QVariant& value)
{
    bool ok = false;
    const double x = value.toDouble(&ok);
    // std::clamp passes NaN through, and a NaN would reach the project.
    if (!ok || std::isnan(x))
        return;
    // Infinities pass the test above and end at a bound; 1.7 sent to a 0...1 knob becomes 1.
    knob()->adjust(std::clamp(x, knob()->lo(), std::max(knob()->lo(), knob()->hi())));
}

QVariant KnobAccessible::maximumValue() const
{
    return knob()->hi();
}

QVariant KnobAccessible::minimumValue() const
{
    return knob()->lo();
}

QVariant KnobAccessible::minimumStepSize() const
{
    // Must stay in step with the divisor 20 in Knob::step().
    return (knob()->hi() - knob()->lo()) / 20.0;
}

} // namespace tx
