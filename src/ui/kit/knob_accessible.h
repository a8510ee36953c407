// The knob as one accessibility element: its caption as the name, its value as "%.2f" text and
// as a number, and increase/decrease actions that step by a twentieth of the range, clamped. A
// value set from outside is clamped to the range; one that is not a number is ignored.
#pragma once

#include <QAccessibleWidget>

namespace tx {

class Knob;

class KnobAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit KnobAccessible(Knob* knob);

    // Makes Qt ask this class for every Knob; safe to call more than once.
    static void install();

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override { return 0; } // the dial and caption are one element

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    Knob* knob() const;
};

} // namespace tx
