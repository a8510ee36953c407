/*
 * Builds the row of transport, mixer and window keys and keeps it in step with the model. Presses
 * call the model or one of the optional services. The strip remembers no state of its own:
 * refresh() reads playing, loop, status and the docked setting afresh each time. It runs on
 * transport and status signals, on a change of the docked setting, after a press of the mixer key
 * and when the strip is shown.
 */
#include "ui/mixer/studio_control_strip.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "ui/kit/key.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tx {

StudioControlStrip::StudioControlStrip(
    EditorModel& model, const Look& look, Services services, QWidget* parent)
    : Panel(look, 8, false, parent)
    , model_(model)
    , services_(std::move(services))
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::group);
    // The keys' actions copy this pointer, so the model must outlive the strip.
    EditorModel* m = &model;
    start_ = key({}, QStringLiteral("backward.end.fill"), QStringLiteral("Go to start (Home)"),
        [m] { m->goToStart(); });
    back_ = key({}, QStringLiteral("backward.frame.fill"), QStringLiteral("Back one frame (←)"),
        [m] { m->step(-1); });
    // Play and pause are two keys with the same action; refresh() shows one of them at a time.
    play_ = key(
        {}, QStringLiteral("play.fill"), QStringLiteral("Play / pause (Space)"), [m] { m->togglePlay(); });
    pause_ = key(
        {}, QStringLiteral("pause.fill"), QStringLiteral("Play / pause (Space)"), [m] { m->togglePlay(); });
    forward_ = key({}, QStringLiteral("forward.frame.fill"), QStringLiteral("Forward one frame (→)"),
        [m] { m->step(1); });
    end_ = key(
        {}, QStringLiteral("forward.end.fill"), QStringLiteral("Go to end (End)"), [m] { m->goToEnd(); });
    // The menu command writes "Loop on." / "Loop off."; this key only inverts the flag.
    loop_ = key({}, QStringLiteral("repeat"), QStringLiteral("Loop"), [m] { m->setLoop(!m->loop()); });
    for (Key* k : {start_, back_, play_, pause_, forward_, end_, loop_})
        row->addWidget(k);
    // The timecode widget is optional: without the service, or when it gives null, the row simply
    // has none.
    if (QWidget* timecode = services_.timecode ? services_.timecode() : nullptr)
        row->addWidget(timecode);
    status_ = new QLabel;
    status_->setFont(TFonts::body(11.5));
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumWidth(0);
    // Ignored takes the text's length out of the row's size hint; the label gets the width the
    // keys leave over.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(status_, 1);
    mixer_ = key(QStringLiteral("Mixer"), QStringLiteral("slider.vertical.3"),
        QStringLiteral("Show or hide the mixer under the timeline"), [this] {
            // Without a service the key flips the stored setting itself; an unset value counts as
            // docked, so the first press then writes false.
            if (services_.toggleMixer)
                services_.toggleMixer();
            else
                SettingsHub::shared().defaults().setBool(mixerDockedKey, !mixerDocked());
            // Relights the key at once, whichever of the two ways was taken.
            refresh();
        });
    windows_ = key(QStringLiteral("Windows"), QStringLiteral("macwindow.on.rectangle"),
        QStringLiteral("Bring every Tavrix window to the front (if one got buried behind another app)"),
        [this] {
            if (services_.bringAllForward)
                services_.bringAllForward();
        });
    arrange_ = key(QStringLiteral("Arrange"), QStringLiteral("rectangle.3.group"),
        QStringLiteral("Put the Studio windows back in their standard places on this screen"), [this] {
            if (services_.arrangeStudio)
                services_.arrangeStudio();
        });
    for (Key* k : {mixer_, windows_, arrange_})
        row->addWidget(k);
    contentLayout()->addLayout(row);

    connect(&model, &EditorModel::transportChanged, this, &StudioControlStrip::refresh);
    connect(&model, &EditorModel::statusChanged, this, &StudioControlStrip::refresh);
    connect(&SettingsHub::shared(), &SettingsHub::changed, this, [this](const QString& key) {
        if (key == mixerDockedKey)
            refresh();
    });
    // Comes after the keys and the label are made, because both calls use their pointers.
    setLook(look);
    refresh();
}

Key* StudioControlStrip::key(
    const QString& title, const QString& symbol, const QString& help, std::function<void()> action)
{
    auto* k = new Key(title, look(), symbol);
    k->setToolTip(help);
    connect(k, &Key::clicked, this, std::move(action));
    return k;
}

void StudioControlStrip::setLook(const Look& look)
{
    Panel::setLook(look);
    for (Key* k : keys())
        k->setLook(look);
    RowParts::setInk(status_, look.soft);
}

bool StudioControlStrip::mixerDocked()
{
    return SettingsHub::shared().defaults().boolValue(mixerDockedKey).value_or(true);
}

QList<Key*> StudioControlStrip::keys() const
{
    // setLook() walks this list, so a key missing from it would keep its old look.
    return {start_, back_, play_, pause_, forward_, end_, loop_, mixer_, windows_, arrange_};
}

void StudioControlStrip::refresh()
{
    const bool playing = model_.playing();
    play_->setVisible(!playing);
    pause_->setVisible(playing);
    pause_->setLit(playing);
    loop_->setLit(model_.loop());
    mixer_->setLit(mixerDocked());
    showStatus();
}

void StudioControlStrip::resizeEvent(QResizeEvent* event)
{
    Panel::resizeEvent(event);
    // The cut depends on the label's width, so it is made again after a resize.
    showStatus();
}

void StudioControlStrip::showEvent(QShowEvent* event)
{
    Panel::showEvent(event);
    refresh();
}

void StudioControlStrip::showStatus()
{
    // One line, cut at its end: the keys keep their places however long the status is.
    const QString full = model_.status();
    // The tooltip keeps the whole status, and the cut starts from the model's text rather than the
    // label's, so widening the strip brings words back.
    status_->setToolTip(full);
    RowParts::setText(
        status_, status_->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, status_->width())));
}

} // namespace tx
