// A segmented picker without a label: one checkable button per option, exactly one checked.
// Choosing an option emits chosen(); setIndex() shows one and never emits. Main thread only.
#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace tx {

class Segmented : public QWidget {
    Q_OBJECT
public:
    explicit Segmented(const QStringList& options, QWidget* parent = nullptr);

    int index() const;
    void setIndex(int index);
    QAbstractButton* button(int index) const;

signals:
    void chosen(int index);

private:
    QButtonGroup* group_;
};

} // namespace tx
