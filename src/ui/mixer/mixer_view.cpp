/*
 * Lays out the header and the strip row, then rebuilds or refreshes the strips on each
 * documentChanged signal. The constructor sets the row and the master strip before the first
 * refresh(), which fills that row with channel strips.
 */
#include "ui/mixer/mixer_view.h"

#include "editor/editor_model.h"
#include "ui/mixer/channel_strip.h"
#include "ui/mixer/master_strip.h"
#include "ui/mixer/strip_parts.h"
#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace tx {

MixerView::MixerView(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
    setMinimumSize(560, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(Spacing::group);
    auto* header = new QHBoxLayout;
    makeHeader(header, model, look);
    header->addWidget(separate_);
    header->addWidget(normalize_);
    column->addLayout(header);
    const StripParts::StripRow strips = StripParts::stripRow(6, 8);
    strips.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row_ = strips.row;
    column->addWidget(strips.scroll, 1);
    master_ = new MasterStrip(model, look);
    // Added before any channel strip: the strips go in at the front of the row by index, which
    // keeps the master last.
    row_->addWidget(master_, 0, Qt::AlignTop);
    connect(&model, &EditorModel::documentChanged, this, &MixerView::refresh);
    refresh();
}

void MixerView::setLook(const Look& look)
{
    // refresh() hands the stored look to the strips it builds later.
    look_ = look;
    update();
}

void MixerView::refresh()
{
    followChannels(
        model_.project(), [this](const Track& track) { return new ChannelStrip(model_, track, look_); });
}

void MixerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), look_.bg);
}

} // namespace tx
