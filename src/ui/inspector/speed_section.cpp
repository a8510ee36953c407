/*
 * Builds the speed controls for one clip and sends each user action to a model operation such as
 * setSpeed() or setRamp(). refresh() takes in the clip and its media, decides whether the section
 * shows, and calls rebuild() when something changed; rebuild() throws the old controls away and
 * makes either the smooth slow-motion notice or the full set. A slider drag is held in dragging_
 * as a log10 position and reaches the model only through commitDrag(). While a slider or curve
 * drag runs, refresh() leaves the controls standing, so each path must clear its drag state before
 * it changes the model.
 */
#include "ui/inspector/speed_section.h"

#include "editor/editor_model.h"
#include "model/speed_ramps.h"
#include "tools/speed/retiming.h"
#include "tools/speed/speed_tools.h"
#include "ui/inspector/speed_curve_editor.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

namespace {

const QString times = QStringLiteral("\u00D7");

// Has no parent until a layout takes it in. Plain text format keeps the label from reading markup
// into its words.
QLabel* line(const QString& text, double size, const QColor& ink)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TFonts::body(size));
    RowParts::setInk(label, ink);
    return label;
}

QHBoxLayout* row(int spacing)
{
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

} // namespace

SpeedSection::SpeedSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : Group2(QStringLiteral("Speed"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
{
    // The layout has to exist before refresh(), whose rebuild() adds the body to it.
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    // The model tells of a new playhead before it moves its clock: read it once the move is done.
    connect(&model_, &EditorModel::playheadChanged, this, &SpeedSection::updateFreeze, Qt::QueuedConnection);
    refresh(clip);
    rebuild();
}

void SpeedSection::setLook(const Look& look)
{
    Group2::setLook(look);
    look_ = look;
    // The controls take their colours when they are made, so a new look means making them again.
    if (body_)
        rebuild();
}

// Removes the signs wherever they stand, then reads the rest: "2.5×" gives 2.5, while "2 x" leaves
// "2 " and gives nothing because of the blank. The range is not checked here; the number goes on
// to setSpeed() as it is.
std::optional<double> SpeedSection::typedSpeed(const QString& text)
{
    QString rest = text;
    rest.remove(times);
    rest.remove(u'x');
    // A number with blanks around it is not read (toDouble would skip them).
    if (rest.isEmpty() || rest.front().isSpace() || rest.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double v = rest.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void SpeedSection::setVisible(bool visible)
{
    Group2::setVisible(visible && shows_);
}

// Translates between the slider's position and the speed the user types: 2.5 stands at position
// log10(2.5) ≈ 0.398. Both spellings of the sign have factor 1, so they leave the number
// unchanged.
ValueControl::Scale SpeedSection::speedScale()
{
    ValueControl::Scale scale;
    scale.valueAt = [](double position) { return std::pow(10.0, position); };
    scale.positionOf = [](double speed) { return std::log10(speed); };
    scale.units = {{{times, QStringLiteral("x")}, 1}};
    return scale;
}

double SpeedSection::sliderSpeed(double position)
{
    // Position 0.3 is 1.99526…, which becomes 199.526, then 200, then 2.00.
    return std::round(std::pow(10.0, position) * 100) / 100; // halves away from zero
}

void SpeedSection::refresh(const Clip& clip)
{
    const std::optional<MediaItem> media = model_.project().mediaItem(clip.mediaID);
    shows_ = media && !media->isImage && clip.kind == Clip::ClipKind::media;
    setVisible(shows_);
    // Compared before clip_ and media_ are overwritten below, or no change would ever be seen.
    const bool changed = !(clip == clip_) || media != media_;
    clip_ = clip;
    media_ = media;
    // A drag in progress keeps its controls; the release brings the new state.
    if (dragging_ || (curve_ && curve_->dragging()))
        return;
    if (changed || !body_)
        rebuild();
    // Also needed when nothing was rebuilt, as the button depends on the playhead as well as on
    // the clip.
    updateFreeze();
}

void SpeedSection::rebuild()
{
    if (body_) {
        // The old controls may be the sender of the change that rebuilds them.
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = new QWidget;
    // Which controls exist depends on the clip, so every pointer starts again at null and the
    // accessors return null for what is not built. refresh() and updateFreeze() test curve_ and
    // freeze_ for this, and a release from the old slider no longer matches in eventFilter().
    slider_ = nullptr;
    readout_ = nullptr;
    typed_ = nullptr;
    presets_.clear();
    footage_ = nullptr;
    ramp_ = nullptr;
    curve_ = nullptr;
    pitch_ = nullptr;
    reverse_ = nullptr;
    freeze_ = nullptr;
    smooth_ = nullptr;
    smoothLine_ = nullptr;
    smoothOff_ = nullptr;
    content()->layout()->addWidget(body_);
    if (!media_ || media_->isImage)
        return;
    if (clip_.smoothFrom)
        buildSmooth();
    else
        buildControls(*media_);
}

// Called only with smoothFrom set, which it reads for the speed shown. Any smooth mode other than
// "flow" is worded as frame blending.
void SpeedSection::buildSmooth()
{
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    const QString words
        = clip_.smooth == u"flow" ? QStringLiteral("optical flow") : QStringLiteral("frame blending");
    smoothLine_ = line(QStringLiteral("Smooth slow motion is on: ") + Clip::fmt(clip_.smoothFrom->speed)
            + times + QStringLiteral(" with ") + words + u'.',
        11, look_.soft);
    column->addWidget(smoothLine_);
    smoothOff_ = new QPushButton(QStringLiteral("Turn Off Smooth Slow Motion"));
    connect(smoothOff_, &QPushButton::clicked, this,
        [this] { (void)smoothSlowMotion(model_, clip_.id, std::nullopt); });
    column->addWidget(smoothOff_, 0, Qt::AlignLeft);
}

void SpeedSection::buildControls(const MediaItem& media)
{
    // The handlers keep the id by value, so a control acts on the clip it was built for even if
    // clip_ is replaced before the rebuild.
    const QUuid id = clip_.id;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::row);

    column->addLayout(speedRow());

    column->addLayout(presetRow());

    footage_ = line(QStringLiteral("Footage ") + QString::asprintf("%.1f", clip_.sourceLength())
            + QStringLiteral(" s plays in ") + QString::asprintf("%.1f", clip_.duration)
            + QStringLiteral(" s on the timeline."),
        10.5, look_.muted);
    column->addWidget(footage_);

    column->addLayout(rampRow());

    // The curve editor comes and goes with the ramp: choosing or removing one changes the clip,
    // and the next rebuild() adds or drops the graph.
    if (clip_.hasRamp()) {
        curve_ = new SpeedCurveEditor(model_, clip_, look_);
        column->addWidget(curve_);
    }

    if (media.hasAudio) {
        pitch_ = new QCheckBox(QStringLiteral("Keep the pitch of voices and music"));
        pitch_->setFont(TFonts::body(11));
        RowParts::setInk(pitch_, look_.text); // on the section's dark ground, not the default ink
        pitch_->setToolTip(
            QStringLiteral("Off = the tape-speed sound: higher when faster, lower when slower"));
        // Set before the signal is connected, so showing the stored state does not write it back
        // to the model. A clip without a stored choice counts as keeping its pitch.
        pitch_->setChecked(clip_.keepPitch.value_or(true));
        connect(
            pitch_, &QCheckBox::toggled, this, [this, id](bool on) { (void)setKeepPitch(model_, id, on); });
        column->addWidget(pitch_);
    }

    if (media.hasVideo)
        addVideoTools(column);
}

QHBoxLayout* SpeedSection::speedRow()
{
    auto* speedRow = row(Spacing::row);
    speedRow->addWidget(RowParts::caption(QStringLiteral("Speed"), look_, 52), 0, Qt::AlignVCenter);
    // The slider works in log10 of the speed: −1 to 2 is 0.1× to 100×, and equal distances are
    // equal ratios. The floor of 1e-9 keeps log10 from being asked for zero.
    slider_ = new SliderTrack(std::log10(std::max(clip_.speed, 1e-9)), -1, 2, look_);
    slider_->setAccessibleName(QStringLiteral("Speed"));
    slider_->installEventFilter(this);
    speedRow->addWidget(slider_, 1, Qt::AlignVCenter);
    readout_ = RowParts::readout(46, look_);
    RowParts::setText(readout_, Clip::fmt(std::pow(10.0, slider_->value())) + times);
    speedRow->addWidget(readout_, 0, Qt::AlignVCenter);
    // The field reads and writes the speed itself, not the slider's logarithm of it.
    slider_->setScale(speedScale());
    slider_->typeFrom(readout_);
    // Serves typing, dragging and keys. A drag only stores its position and updates the read-out,
    // leaving the commit to the release that eventFilter() sees; a key step commits at once.
    connect(slider_, &SliderTrack::valueChanged, this, [this](double position) {
        RowParts::setText(readout_, Clip::fmt(std::pow(10.0, position)) + times);
        // Typing 0.333 sets 0.333, where the same slider position would be rounded to 0.33.
        // Clearing dragging_ lets a refresh rebuild the controls and leaves nothing for a later
        // commitDrag().
        if (const std::optional<double> typed = slider_->typedValue()) {
            // A typed speed is set as typed, not rounded as a slider position is.
            dragging_.reset();
            (void)setSpeed(model_, clip_.id, *typed);
            return;
        }
        dragging_ = position;
        // Keys move the slider without a drag: each step is its own change.
        if (!slider_->dragging())
            commitDrag();
    });
    return speedRow;
}

QHBoxLayout* SpeedSection::presetRow()
{
    const QUuid id = clip_.id;
    auto* presetRow = row(Spacing::tight);
    presetRow->addStretch(1);
    for (double speed : presetSpeeds) {
        auto* button = new QPushButton(Clip::fmt(speed) + times);
        // The current speed's key stands out in bold; its legend keeps the face's own text colour,
        // as an accent on the light face does not read.
        const bool current = std::abs(speed - clip_.speed) < 1e-9;
        button->setFont(TFonts::body(10.5, current ? QFont::Bold : QFont::Normal));
        button->setProperty("tinted", current);
        connect(
            button, &QPushButton::clicked, this, [this, id, speed] { (void)setSpeed(model_, id, speed); });
        presets_.append(button);
        presetRow->addWidget(button);
    }
    typed_ = new QLineEdit;
    typed_->setPlaceholderText(QStringLiteral("custom"));
    typed_->setToolTip(QStringLiteral("Type any speed from 0.1 to 100, then press Return"));
    typed_->setFixedWidth(58);
    connect(typed_, &QLineEdit::returnPressed, this, [this, id] {
        const std::optional<double> speed = typedSpeed(typed_->text());
        // Read first, then emptied before the speed is set, because the change may rebuild the
        // section and point typed_ at another field. Text that is no number is cleared and changes
        // nothing.
        typed_->clear();
        if (speed)
            (void)setSpeed(model_, id, *speed);
    });
    presetRow->addWidget(typed_);
    presetRow->addStretch(1);
    return presetRow;
}

QHBoxLayout* SpeedSection::rampRow()
{
    const QUuid id = clip_.id;
    ramp_ = new QPushButton(
        QStringLiteral("Speed ramp: ") + SpeedRamps::name(clip_.speedCurve).value_or(QStringLiteral("None")));
    ramp_->setFont(TFonts::body(11));
    auto* menu = new QMenu(ramp_);
    menu->setToolTipsVisible(true);
    // Each action holds its own copy of the preset's points and sends them through setRamp(), as
    // the custom ramp does.
    for (const SpeedRamps::Preset& preset : SpeedRamps::presets()) {
        QAction* a = menu->addAction(
            menuText(preset.name), this, [this, id, p = preset.points] { (void)setRamp(model_, id, p); });
        a->setToolTip(preset.blurb);
    }
    menu->addSeparator();
    // Starts from customRamp, which goes from the clip's speed to half of it in the middle and
    // back; the curve editor then has three dots to drag.
    menu->addAction(QStringLiteral("Custom (draw your own)"), this,
        [this, id] { (void)setRamp(model_, id, customRamp); });
    if (clip_.hasRamp())
        menu->addAction(
            QStringLiteral("Remove Ramp"), this, [this, id] { (void)setRamp(model_, id, std::nullopt); });
    ramp_->setMenu(menu);
    auto* rampRow = row(Spacing::row);
    rampRow->addStretch(1);
    rampRow->addWidget(ramp_);
    rampRow->addStretch(1);
    return rampRow;
}

void SpeedSection::addVideoTools(QVBoxLayout* column)
{
    const QUuid id = clip_.id;
    auto* tools = row(Spacing::row);
    tools->addStretch(1);
    // One button for both directions: reversedFrom only chooses the words, and the click calls
    // reverseClip() either way.
    reverse_ = new QPushButton(RowParts::symbol(QStringLiteral("backward.fill"), look_.text, 12),
        clip_.reversedFrom ? QStringLiteral("Play Forwards") : QStringLiteral("Reverse"));
    connect(reverse_, &QPushButton::clicked, this, [this, id] { (void)reverseClip(model_, id); });
    tools->addWidget(reverse_);
    freeze_ = new QPushButton(
        RowParts::symbol(QStringLiteral("pause.rectangle"), look_.text, 12), QStringLiteral("Freeze Frame"));
    freeze_->setToolTip(QStringLiteral("Freezes the frame under the playhead for 2 seconds"));
    connect(freeze_, &QPushButton::clicked, this, [this, id] {
        // freezeFrame() is given no clip, so this one is selected first.
        model_.setSelection(Selection::clip(id));
        (void)freezeFrame(model_, SpeedTools::freezeLength);
    });
    tools->addWidget(freeze_);
    tools->addStretch(1);
    column->addLayout(tools);

    // The limit a little under 1 keeps a speed that is 1 but for rounding from counting as slow
    // motion.
    if (clip_.speed < 0.999 && !clip_.hasRamp()) {
        auto* pick = row(Spacing::row);
        pick->addWidget(line(QStringLiteral("Smooth slow motion"), 11, look_.text));
        smooth_ = new QComboBox;
        smooth_->addItem(QStringLiteral("Off"), QStringLiteral("off"));
        smooth_->addItem(QStringLiteral("Frame blending (quick)"), QStringLiteral("blend"));
        smooth_->addItem(QStringLiteral("Best: optical flow (slow to render)"), QStringLiteral("flow"));
        connect(smooth_, &QComboBox::activated, this, [this, id](int index) {
            const QString mode = smooth_->itemData(index).toString();
            // Safe from a loop, as activated comes from the user's choice and not from
            // setCurrentIndex(). Once a render is in place buildSmooth() replaces this picker, so
            // "Off" is the true state whenever it is seen.
            smooth_->setCurrentIndex(0); // always reads "Off"
            (void)smoothSlowMotion(model_, id, mode == u"off" ? std::nullopt : std::optional<QString>(mode));
        });
        pick->addWidget(smooth_, 1);
        column->addLayout(pick);
    }
}

// Does nothing without a stored position, so a release after a plain click or a second queued call
// changes nothing. dragging_ is cleared before setSpeed(), or a refresh during that call would
// take the drag as still running and keep the old controls.
void SpeedSection::commitDrag()
{
    if (!dragging_)
        return;
    const double speed = sliderSpeed(*dragging_);
    dragging_.reset();
    (void)setSpeed(model_, clip_.id, speed);
}

void SpeedSection::updateFreeze()
{
    // The button is missing for clips without pictures and while a smooth render is shown, yet
    // playhead changes still arrive here.
    if (freeze_)
        freeze_->setEnabled(clip_.contains(model_.playhead()));
}

bool SpeedSection::eventFilter(QObject* watched, QEvent* event)
{
    // The release is only observed and still goes on to the slider, which needs it to end its
    // drag.
    if (watched == slider_ && event->type() == QEvent::MouseButtonRelease) {
        // The slider finishes its own release first, so the drag has ended when this runs.
        QMetaObject::invokeMethod(this, &SpeedSection::commitDrag, Qt::QueuedConnection);
    }
    return Group2::eventFilter(watched, event);
}

} // namespace tx
