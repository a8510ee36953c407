/*
 * Stacks a picture, a row of transport keys and a status line, and keeps them in step with the
 * model. A transport key only calls the model; the model's signals then run the sync methods,
 * which set what the keys, labels and hint show. The Safe key is the exception, since its state
 * lives in the player surface. Two steps depend on size: layoutPicture places the surface and hint
 * inside the picture, and fitRow hides row pieces that have no room. Both run again when the
 * document changes.
 */
#include "ui/window/viewer_panel.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "ui/kit/key.h"
#include "ui/kit/key_names.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/notifications.h"
#include "ui/window/player_surface.h"
#include "ui/window/timecode_box.h"
#include "ui/window/viewer_hint.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tx {

namespace {

// The picture area: black, rounded corners of radius 6, clipping the surface inside.
class PictureArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 6, 6);
        p.fillPath(path, Qt::black);
    }
};

} // namespace

ViewerPanel::ViewerPanel(EditorModel& model, const Look& look, Notifications* hub, QWidget* parent)
    : Panel(look, 10, true, parent)
    , model_(model)
{
    QVBoxLayout* column = contentLayout();
    column->setSpacing(Spacing::group);

    picture_ = new PictureArea(this);
    picture_->setAcceptDrops(true);
    // PictureArea has no drop or resize handling of its own: its events come to this panel's
    // eventFilter.
    picture_->installEventFilter(this);
    picture_->setMinimumSize(160, 90);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    surface_ = new PlayerSurface(&model_.player(), picture_);
    // Made after the surface, so it is stacked above the frames. No layout manages either of them;
    // layoutPicture sets their geometry.
    hint_ = new ViewerHint(look, picture_);
    column->addWidget(picture_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::group);
    // Appends to the row, so the order of the calls below is the order of the keys from left to
    // right.
    auto addKey = [&](const QString& title, std::optional<QString> icon, const QString& tip, auto action) {
        auto* key = new Key(title, look, std::move(icon), false, false, this);
        key->setToolTip(tip);
        connect(key, &Key::clicked, this, action);
        row->addWidget(key);
        return key;
    };
    EditorModel* m = &model_;
    Key* start = addKey({}, QStringLiteral("backward.end.fill"), QStringLiteral("Go to start (Home)"),
        [m] { m->goToStart(); });
    Key* backSecond = addKey(QStringLiteral("-1s"), std::nullopt,
        KeyNames::tip(QStringLiteral("Back one second"), QKeySequence(Qt::SHIFT | Qt::Key_Left)),
        [m] { m->stepSeconds(-1); });
    Key* backFrame = addKey({}, QStringLiteral("backward.frame.fill"), QStringLiteral("Back one frame (←)"),
        [m] { m->step(-1); });
    // Play and pause sit side by side with the same action, and syncTransport shows one of them at
    // a time, so they read as a single key.
    play_ = addKey(
        {}, QStringLiteral("play.fill"), QStringLiteral("Play / pause (Space)"), [m] { m->togglePlay(); });
    pause_ = addKey(
        {}, QStringLiteral("pause.fill"), QStringLiteral("Play / pause (Space)"), [m] { m->togglePlay(); });
    pause_->setLit(true);
    Key* forwardFrame = addKey({}, QStringLiteral("forward.frame.fill"),
        QStringLiteral("Forward one frame (→)"), [m] { m->step(1); });
    Key* forwardSecond = addKey(QStringLiteral("+1s"), std::nullopt,
        KeyNames::tip(QStringLiteral("Forward one second"), QKeySequence(Qt::SHIFT | Qt::Key_Right)),
        [m] { m->stepSeconds(1); });
    Key* end = addKey(
        {}, QStringLiteral("forward.end.fill"), QStringLiteral("Go to end (End)"), [m] { m->goToEnd(); });
    loop_ = addKey({}, QStringLiteral("repeat"), QStringLiteral("Loop"), [m] { m->setLoop(!m->loop()); });
    row->addStretch(1);
    timecode_ = new TimecodeBox(model_, look, true, this);
    row->addWidget(timecode_);
    row->addStretch(1);
    // The lit state is read back from the surface after the switch, so the key can't drift from
    // what the surface holds. safe_ is read at the click, by which time it has been assigned.
    safe_ = addKey(QStringLiteral("Safe"), std::nullopt, QStringLiteral("Show the title-safe area"), [this] {
        surface_->setSafeFrame(!surface_->safeFrame());
        safe_->setLit(surface_->safeFrame());
    });
    format_ = new Label2({}, look, 9.5, this);
    row->addWidget(format_);
    column->addLayout(row);
    row_ = row;
    // Keys whose command has a keyboard equivalent (or, for Loop, a menu item) give way before
    // those that have none.
    givesWay_ = {format_, backSecond, forwardSecond, start, end, loop_, backFrame, forwardFrame};

    status_ = new QLabel(this);
    status_->setFont(TFonts::body(12));
    status_->setTextFormat(Qt::PlainText);
    // A long message (a collage's advice, an export's path) wraps within the panel rather than
    // running past its edge; the panel never widens for it.
    status_->setWordWrap(true);
    // Ignored keeps the text's width out of the layout's sums, and height-for-width lets a wrapped
    // message claim the lines it needs.
    QSizePolicy statusPolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    statusPolicy.setHeightForWidth(true);
    status_->setSizePolicy(statusPolicy);
    column->addWidget(status_);

    connect(&model_, &EditorModel::documentChanged, this, &ViewerPanel::syncDocument);
    connect(&model_, &EditorModel::transportChanged, this, &ViewerPanel::syncTransport);
    connect(&model_, &EditorModel::statusChanged, this, &ViewerPanel::syncStatus);
    // The hub is optional. The timecode box is the connection's context, so the connection ends
    // with the box.
    if (hub)
        connect(hub, &Notifications::posted, timecode_, [this](const QString& name) {
            if (name == Notifications::txTimecode)
                timecode_->goToRequested();
        });
    // The status line exists by now and gets its colour here. The signals report later changes
    // only, so each sync runs once by hand for the starting state.
    setLook(look);
    syncDocument();
    syncTransport();
    syncStatus();
}

void ViewerPanel::setLook(const Look& look)
{
    Panel::setLook(look);
    QPalette palette = status_ ? status_->palette() : QPalette();
    palette.setColor(QPalette::WindowText, look.soft);
    if (status_)
        status_->setPalette(palette);
}

// Takes one key for the panel's lifetime: a null key or a second call is ignored. The key becomes
// a child of the panel and is not added to givesWay_, so fitRow makes room by hiding other pieces.
void ViewerPanel::setUndockKey(QWidget* key)
{
    if (!key || undock_)
        return;
    undock_ = key;
    key->setParent(this);
    row_->insertWidget(row_->indexOf(format_), key);
    key->show();
    fitRow();
}

QString ViewerPanel::formatLabel(std::int64_t width, std::int64_t height, std::int64_t fps)
{
    return QStringLiteral("%1×%2 · %3 fps").arg(width).arg(height).arg(fps);
}

// The label's text is set before fitRow because its width enters the sum there. New settings can
// also change the aspect ratio, hence the picture is placed again.
void ViewerPanel::syncDocument()
{
    const auto& s = model_.project().settings;
    format_->setText(formatLabel(s.width, s.height, s.fps));
    hint_->setVisible(model_.project().duration() == 0);
    layoutPicture();
    fitRow();
}

void ViewerPanel::resizeEvent(QResizeEvent* event)
{
    Panel::resizeEvent(event);
    fitRow();
}

// The row's minimum leaves out hidden widgets, so only shown pieces are taken off and the result
// does not depend on what is hidden now. For example, a minimum of 400 with two such pieces of 60
// and 40 and a gap of 8 gives 400 - 68 - 48 = 284, plus the margins.
int ViewerPanel::leastWidth() const
{
    const QMargins margins = contentLayout()->contentsMargins();
    int needed = row_->minimumSize().width();
    for (const QWidget* piece : std::as_const(givesWay_))
        if (!piece->isHidden())
            needed -= piece->sizeHint().width() + row_->spacing();
    return needed + margins.left() + margins.right();
}

// Works out the width with every piece shown, then hides from the front of givesWay_ until the
// rest fits. With 500 needed, 420 of room and first shares of 50 and 40, two pieces go (450, then
// 410) and the others stay. An exact fit hides nothing.
void ViewerPanel::fitRow()
{
    const QMargins margins = contentLayout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // Each piece takes its full width and one gap of the row; every piece is Fixed, so its
    // minimum is its size hint.
    auto share = [this](const QWidget* piece) { return piece->sizeHint().width() + row_->spacing(); };
    // Drops the cached minimum, which may predate a new label text or an inserted key.
    row_->invalidate();
    int needed = row_->minimumSize().width();
    // isHidden tells whether the piece itself was hidden, not whether it is on screen, so the sum
    // also holds before the panel is shown.
    for (const QWidget* piece : std::as_const(givesWay_))
        if (piece->isHidden())
            needed += share(piece);
    bool changed = false;
    for (QWidget* piece : std::as_const(givesWay_)) {
        // Once the rest fits, needed stops falling and each later piece is shown, so the hidden
        // ones are always the first few of the list.
        const bool hide = needed > room;
        if (hide)
            needed -= share(piece);
        if (piece->isHidden() != hide) {
            piece->setHidden(hide);
            changed = true;
        }
    }
    // The layout has already placed the row for this size; place it again with the new pieces.
    if (changed) {
        contentLayout()->invalidate();
        contentLayout()->activate();
    }
}

void ViewerPanel::syncTransport()
{
    const bool playing = model_.playing();
    play_->setVisible(!playing);
    pause_->setVisible(playing);
    loop_->setLit(model_.loop());
}

// An empty message hides the line, so it takes no height from the picture.
void ViewerPanel::syncStatus()
{
    status_->setText(model_.status());
    status_->setVisible(!model_.status().isEmpty());
}

// A height below 1 counts as 1, which keeps the ratio finite; 1920 by 1080 gives about 1.78. The
// fitted rectangle is rounded outwards to whole pixels, while the hint covers the whole picture
// area.
void ViewerPanel::layoutPicture()
{
    const auto& s = model_.project().settings;
    const double aspect = double(s.width) / double(std::max<std::int64_t>(1, s.height));
    surface_->setGeometry(PlayerSurface::aspectFit(QRectF(picture_->rect()), aspect).toAlignedRect());
    hint_->setGeometry(picture_->rect());
}

// A resize of the picture is handled here but still passed on; drag and drop events end here.
bool ViewerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != picture_)
        return Panel::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        layoutPicture();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Enter and move events both derive from QDropEvent, so one cast serves. The contents are
        // not looked at until the drop.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QList<QUrl> files;
        // Keeps local files and drops other URLs: two files and a web link pass on two entries.
        // With no files left, or no import hook set, nothing is imported.
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files.append(url);
        if (!files.isEmpty() && model_.hooks().importMedia)
            model_.hooks().importMedia(model_, files, true, {});
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return Panel::eventFilter(watched, event);
}

} // namespace tx
