#include "ui/mixer/mixer_view.h"

#include "audio/loudness_normalizer.h"
#include "audio/loudness_target.h"
#include "editor/editor_model.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/kit/label2.h"
#include "ui/mixer/channel_strip.h"
#include "ui/mixer/master_strip.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/strip_parts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace tx {

QPushButton* makeSeparateButton(EditorModel& model, const Look& look)
{
    auto* b = new QPushButton(audioSymbol(QStringLiteral("rectangle.split.1x2"), look.soft),
        QStringLiteral("Separate Video Sound"));
    b->setToolTip(QStringLiteral("Put the sound of every video clip on its own audio track"));
    QObject::connect(b, &QPushButton::clicked, b, [&model] { model.detachAllAudio(); });
    return b;
}

QToolButton* makeNormalizeAllButton(EditorModel& model, const Look& look)
{
    auto* b = new QToolButton;
    b->setText(QStringLiteral("Normalize All"));
    b->setIcon(audioSymbol(QStringLiteral("speaker.wave.2.bubble.left"), look.soft));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    for (LoudnessTarget target : allLoudnessTargets())
        menu->addAction(rawValue(target), b, [&model, target] { normalizeAll(model, target); });
    b->setMenu(menu);
    return b;
}

MixerView::MixerView(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
    setMinimumSize(560, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header_ = new Label2({}, look);
    header->addWidget(header_);
    header->addStretch(1);
    separate_ = makeSeparateButton(model, look);
    normalize_ = makeNormalizeAllButton(model, look);
    header->addWidget(separate_);
    header->addWidget(normalize_);
    column->addLayout(header);
    const StripParts::StripRow strips = StripParts::stripRow(6, 8);
    strips.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row_ = strips.row;
    column->addWidget(strips.scroll, 1);
    master_ = new MasterStrip(model, look);
    row_->addWidget(master_, 0, Qt::AlignTop);
    connect(&model, &EditorModel::documentChanged, this, &MixerView::refresh);
    refresh();
}

void MixerView::setLook(const Look& look)
{
    look_ = look;
    update();
}

int MixerView::channelCount(const EditorModel& model)
{
    return int(MixerRules::channels(model.project()).size());
}

QString MixerView::headerText(int channels)
{
    return QStringLiteral("Mixer · ") + QString::number(channels) + QStringLiteral(" channels");
}

void MixerView::refresh()
{
    const QList<Track> channels = MixerRules::channels(model_.project());
    header_->setText(headerText(int(channels.size())));
    StripParts::followChannels(strips_, channels, row_,
        [this](const Track& track) { return new ChannelStrip(model_, track, look_); });
    master_->refresh();
}

void MixerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), look_.bg);
}

} // namespace tx
