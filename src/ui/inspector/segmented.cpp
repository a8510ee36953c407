/*
 * Builds a row of joined buttons whose exclusive group holds the selection; the widget keeps no
 * index of its own. The group's id for a button is the option's position, so clicks, index() and
 * setIndex() share one numbering.
 */
#include "ui/inspector/segmented.h"

#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace tx {

Segmented::Segmented(const QStringList& options, QWidget* parent)
    : QWidget(parent)
    , group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::none);
    row->setSpacing(Spacing::none);
    group_->setExclusive(true);
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new QPushButton(options[i]);
        b->setCheckable(true);
        b->setFont(TFonts::body(10.5));
        b->setCursor(Qt::PointingHandCursor);
        group_->addButton(b, i);
        row->addWidget(b, 1);
    }
    // A click on the option already checked emits chosen() as well.
    connect(group_, &QButtonGroup::idClicked, this, &Segmented::chosen);
}

int Segmented::index() const
{
    // This is -1 until an option is first clicked or set.
    return group_->checkedId();
}

void Segmented::setIndex(int index)
{
    // An index without a button is ignored and the selection stays.
    if (QAbstractButton* b = group_->button(index); b && !b->isChecked()) {
        const QSignalBlocker blocker(group_);
        b->setChecked(true);
    }
}

QAbstractButton* Segmented::button(int index) const
{
    return group_->button(index);
}

} // namespace tx
