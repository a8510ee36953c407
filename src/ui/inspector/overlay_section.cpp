/*
 * Edits how a picture clip is mirrored, looped and timed. User input goes from a control through
 * model_.update() to the clip with clip_.id, while refresh() loads a clip into the controls with
 * the check box's and combo box's signals blocked. The table in modes() links the two directions:
 * its positions are the combo box's indexes, and its values are what the clip stores. The playback
 * rows exist for every clip and are merely hidden when the media is not animated.
 */
#include "ui/inspector/overlay_section.h"

#include "editor/editor_document.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr int speedReadoutWidth = 50; // points

QString titleFor(bool animated)
{
    return animated ? QStringLiteral("Animated picture") : QStringLiteral("Picture");
}

} // namespace

const QList<OverlaySection::Mode>& OverlaySection::modes()
{
    // The order matters: "loop" has to stay first, because the playback handler stores index 0 as
    // absent and refresh() falls back to index 0.
    static const QList<Mode> list {{"loop", "Loop forever"}, {"once", "Play once"},
        {"hold", "Play once, hold last frame"}, {"pingpong", "Ping-pong (back and forth)"}};
    return list;
}

bool OverlaySection::animated(const Project& project, const Clip& clip)
{
    // A clip whose media item is not found counts as a plain picture, as does an item with no
    // animated flag.
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    return item && item->animated.value_or(false);
}

// The title is worked out from the parameters, since the base class is built before model_ and
// clip_ exist.
OverlaySection::OverlaySection(EditorDocument& model, const Clip& clip, const Look& look, QWidget* parent)
    : Group2(titleFor(animated(model.project(), clip)), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , mirror_(new QCheckBox(QStringLiteral("Flip left to right (mirror)")))
    , animatedRows_(new QWidget)
    , playbackLabel_(new QLabel(QStringLiteral("Playback")))
    , playback_(new QComboBox)
    , speed_(new ValueRow(
          QStringLiteral("Speed"), clip.speed, 0.1, 4.0, look,
          [this](double v) { (void)model_.update(clip_.id, [v](Clip& c) { c.speed = v; }); },
          QStringLiteral("%.2f×"), speedReadoutWidth))
    , advice_(new QLabel(advice))
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    mirror_->setFont(TFonts::body(11));
    mirror_->setCursor(Qt::PointingHandCursor);
    column->addWidget(mirror_);

    auto* rows = new QVBoxLayout(animatedRows_);
    rows->setContentsMargins(Margins::none);
    auto* pick = new QHBoxLayout;
    pick->setContentsMargins(Margins::none);
    playbackLabel_->setFont(TFonts::body(11));
    pick->addWidget(playbackLabel_);
    // Items are added in table order, so that an item's index can be used directly in modes().
    for (const Mode& m : modes())
        playback_->addItem(QString::fromUtf8(m.label));
    playback_->setAccessibleName(QStringLiteral("Playback"));
    pick->addWidget(playback_, 1);
    rows->addLayout(pick);
    rows->addWidget(speed_);
    advice_->setFont(TFonts::body(10.5));
    advice_->setWordWrap(true);
    // Without this the label would guess whether its text is rich text.
    advice_->setTextFormat(Qt::PlainText);
    rows->addWidget(advice_);
    column->addWidget(animatedRows_);

    // Unlike toggled(), clicked() is not emitted by setChecked(), so only a click reaches the
    // model.
    connect(mirror_, &QCheckBox::clicked, this, [this](bool on) {
        (void)model_.update(
            clip_.id, [on](Clip& c) { c.flipX = on ? std::optional<bool>(true) : std::nullopt; });
    });
    connect(playback_, &QComboBox::activated, this, [this](int index) {
        // Guards the table lookup below against an index outside it, such as the -1 of an empty
        // selection.
        if (index < 0 || index >= modes().size())
            return;
        const QString value = QString::fromUtf8(modes()[index].value);
        (void)model_.update(clip_.id, [index, value](Clip& c) {
            // Index 2 stores "hold"; index 0 clears the field.
            c.loopMode = index == 0 ? std::nullopt : std::optional<QString>(value);
        });
    });
    setLook(look);
    refresh(clip);
}

void OverlaySection::setLook(const Look& look)
{
    // This override replaces the base version, so the group's own parts get the look only through
    // this call.
    Group2::setLook(look);
    RowParts::setInk(mirror_, look.text);
    RowParts::setInk(playbackLabel_, look.text);
    RowParts::setInk(advice_, look.muted);
}

void OverlaySection::refresh(const Clip& clip)
{
    clip_ = clip;
    const bool isAnimated = animated(model_.project(), clip);
    // Looked up again on each refresh, because the title and the rows depend on the project's
    // media item as well as on the clip.
    setTitle(titleFor(isAnimated));
    {
        const QSignalBlocker blockMirror(mirror_);
        mirror_->setChecked(clip.flipX.value_or(false));
        const QSignalBlocker blockPlayback(playback_);
        const QString mode = clip.loopMode.value_or(QStringLiteral("loop"));
        // A stored mode that matches no entry of the table is shown as the first one, and the clip
        // keeps its own value.
        int index = 0;
        for (int i = 0; i < modes().size(); ++i)
            if (mode == QString::fromUtf8(modes()[i].value))
                index = i;
        playback_->setCurrentIndex(index);
    }
    speed_->setValue(clip.speed);
    animatedRows_->setVisible(isAnimated);
}

} // namespace tx
