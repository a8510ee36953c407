/*
 * Builds, lays out and paints a track's header in one of two forms, fixed at construction: a name
 * field over a row of buttons, or an effect-lane title with a single hide button. Changes of track
 * and look both end in rebuildButtons(), which fits the button widgets to what TrackControls wants
 * and then places them. Clicks and menus go back to TrackControls with the stored track copy, so
 * what is shown and what is acted on come from one value.
 */
#include "ui/timeline/track_header.h"

#include "ui/kit/icon_button.h"
#include "ui/kit/track_palette.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/track_controls.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {
// The step from one button to the next is buttonW + 3, and strip is the base of the name field's,
// the buttons' and the fx title's left edges, so changing either constant shifts them all.
constexpr double buttonW = 21;
constexpr double buttonH = 18;
constexpr double strip = 5;
} // namespace

TrackHeader::TrackHeader(
    EditorModel& model, const Track& track, bool fxRow, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , track_(track)
    , fxRow_(fxRow)
    , look_(look)
{
    // An fx row leaves name_ null, which is why the later uses of the field test it first.
    if (!fxRow_) {
        name_ = new QLineEdit(this);
        name_->setFrame(false);
        name_->setFont(TFonts::body(12, QFont::Bold));
        name_->setText(track_.name);
        // Every change is stored as typed; the model decides how edits merge into undo steps.
        connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { TrackControls::rename(model_, track_, text); });
    }
    rebuildButtons();
    setLook(look);
}

void TrackHeader::setLook(const Look& look)
{
    look_ = look;
    if (name_) {
        QPalette pal = name_->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, look_.text);
        name_->setPalette(pal);
    }
    rebuildButtons();
    update();
}

void TrackHeader::setTrack(const Track& track)
{
    if (track == track_)
        return;
    track_ = track;
    // While the user types, the model's new name equals the field's text and setText() is skipped;
    // calling it would throw the cursor to the end. setText() does not emit textEdited, so a name
    // coming from the model is not stored again.
    if (name_ && name_->text() != track_.name)
        name_->setText(track_.name);
    rebuildButtons();
    update();
}

void TrackHeader::rebuildButtons()
{
    if (fxRow_) {
        // The hide button is made once, by the constructor's call; later calls just recolour and
        // place it.
        if (buttons_.isEmpty()) {
            auto* hide = new IconButton(QStringLiteral("chevron.up.circle"), 12, look_.muted, this);
            hide->setToolTip(QStringLiteral("Hide this FX lane (right-click the track to show it again)"));
            hide->setAccessibleName(hide->toolTip());
            connect(
                hide, &IconButton::clicked, this, [this] { TrackControls::hideFxLane(model_, track_)(); });
            buttons_.append(hide);
            lit_.append(false);
        }
        buttons_[0]->setColor(look_.muted);
        place();
        return;
    }
    const QList<HeaderButton> wanted = TrackControls::headerButtons(model_, track_);
    // Widgets are reused by position as long as the count matches, so a toggle changes symbol and
    // colour on the same widget. lit_ runs parallel to buttons_ and must be resized together with
    // it.
    if (buttons_.size() != wanted.size()) {
        qDeleteAll(buttons_);
        buttons_.clear();
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            auto* b = new IconButton(wanted[i].symbol, 11, look_.muted, this);
            // The action is looked up at press time, so it always acts on the current track value.
            connect(b, &IconButton::clicked, this, [this, i] { pressButton(int(i)); });
            // A child made after its parent is visible stays hidden until shown.
            b->show();
            buttons_.append(b);
        }
        lit_ = QList<bool>(wanted.size(), false);
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        buttons_[i]->setIcon(wanted[i].symbol);
        buttons_[i]->setColor(wanted[i].lit ? look_.accent : look_.muted);
        buttons_[i]->setToolTip(wanted[i].help);
        buttons_[i]->setAccessibleName(wanted[i].help);
        lit_[i] = wanted[i].lit;
    }
    place();
}

QStringList TrackHeader::buttonStates() const
{
    QStringList out;
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        out << buttons_[i]->iconName() + (lit_[i] ? QStringLiteral("*") : QString());
    return out;
}

// In an fx row the index is not looked at; otherwise an index outside the current list does
// nothing.
void TrackHeader::pressButton(int index)
{
    if (fxRow_) {
        TrackControls::hideFxLane(model_, track_)();
        return;
    }
    const QList<HeaderButton> wanted = TrackControls::headerButtons(model_, track_);
    if (index >= 0 && index < wanted.size())
        wanted[index].action();
}

void TrackHeader::place()
{
    if (fxRow_) {
        if (!buttons_.isEmpty())
            buttons_[0]->setGeometry(
                int(width() - 6 - buttonW), int((height() - buttonH) / 2), int(buttonW), int(buttonH));
        return;
    }
    const double x0 = strip + 4;
    // Name, gap and buttons make 18 + 3 + 18 = 39 high and are centred as a block: in a header 60
    // high top is 10.5, so the name sits at 10 and the buttons at 31. A header lower than 39
    // starts at 0.
    const double column = 18 + 3 + buttonH;
    const double top = std::max(0.0, (height() - column) / 2);
    if (name_)
        name_->setGeometry(int(x0), int(top), int(width() - x0 - 6), 18);
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(
            int(x0 + double(i) * (buttonW + 3)), int(top + 21), int(buttonW), int(buttonH));
}

void TrackHeader::resizeEvent(QResizeEvent*)
{
    place();
}

void TrackHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor back = look_.well;
    back.setAlphaF(fxRow_ ? 0.55 : 0.85);
    p.fillRect(rect(), back);
    if (fxRow_) {
        QColor bar = look_.accent2;
        bar.setAlphaF(0.8);
        p.fillRect(QRectF(0, 0, strip, height()), bar);
        p.setPen(look_.soft);
        p.setFont(TFonts::body(9.5, QFont::Black));
        // Stops short of the hide button: in a header 150 wide the text ends at 117 and the button
        // starts at 123.
        const QRectF text(strip + 20, 0, width() - strip - 20 - buttonW - 12, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(TrackControls::fxTitle(track_), Qt::ElideRight, int(text.width())));
    } else {
        p.fillRect(QRectF(0, 0, strip, height()), TrackPalette::color(track_, look_));
        // Dark wells behind the buttons.
        p.setRenderHint(QPainter::Antialiasing, true);
        // The parent paints before its children, so the wells lie under the buttons and follow
        // their geometry.
        for (IconButton* b : buttons_)
            p.fillPath(
                [&] {
                    QPainterPath path;
                    path.addRoundedRect(QRectF(b->geometry()), 4, 4);
                    return path;
                }(),
                QColor(0, 0, 0, 77));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.fillRect(QRectF(0, height() - 1, width(), 1), look_.line);
}

void TrackHeader::contextMenuEvent(QContextMenuEvent* event)
{
    if (fxRow_)
        return;
    QMenu menu(this);
    fillMenu(menu, TrackControls::menu(model_, track_));
    menu.exec(event->globalPos());
}

} // namespace tx
