/*
 * Builds the mixer window on demand and lets Qt delete it when it closes. The guarded pointer
 * window_ tells the two states apart: show() raises a live window or makes a new one, and toggle()
 * picks its branch by it. show() takes the saved corner but works out the size afresh, while the
 * event filter catches the window's close event and stores its frame for the next show().
 */
#include "ui/mixer/mixer_window.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "ui/kit/screen_fit.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/mixer_view.h"
#include "ui/theme/settings_hub.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <cmath>

namespace tx {

MixerWindow::MixerWindow(EditorModel* model)
    : MixerWindow(model, Setup())
{
}

MixerWindow::MixerWindow(EditorModel* model, Setup setup)
    : model_(model)
    , setup_(std::move(setup))
{
}

MixerWindow::~MixerWindow()
{
    // The window has no parent to delete it; if it has already gone, the pointer is null and the
    // delete does nothing.
    delete window_.data();
}

Defaults& MixerWindow::defaults() const
{
    return setup_.defaults ? *setup_.defaults : SettingsHub::shared().defaults();
}

QList<QRect> MixerWindow::screens() const
{
    if (setup_.screens)
        return setup_.screens();
    QList<QRect> out;
    if (QScreen* main = QGuiApplication::primaryScreen())
        out.append(main->availableGeometry());
    // The primary screen must come first, because show() takes the first area as the main one.
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            out.append(s->availableGeometry());
    return out;
}

QString MixerWindow::frameString(const QRect& frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

std::optional<QRect> MixerWindow::parseFrame(const QString& text)
{
    // The position may be negative, for a screen left of or above the main one; the size takes no
    // minus sign.
    static const QRegularExpression form(
        QStringLiteral("^\\s*\\{\\s*\\{\\s*(-?[0-9.]+)\\s*,\\s*(-?[0-9.]+)\\s*\\}\\s*,\\s*\\{\\s*([0-9.]+)"
                       "\\s*,\\s*([0-9.]+)\\s*\\}\\s*\\}\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Numbers no screen reaches (1e308) are no frame: rounding them to int would overflow.
    static constexpr double reach = 1e6;
    std::array<int, 4> v {};
    for (int i = 0; i < 4; ++i) {
        const double d = m.captured(i + 1).toDouble();
        if (!(std::abs(d) <= reach))
            return std::nullopt;
        v[size_t(i)] = qRound(d);
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

QSize MixerWindow::sizeFor(int channels, QSize screen)
{
    // Four channels give 902; one gives 368 and is raised to 560. On a screen 1600 wide, ten
    // channels (1970) are cut to 1560.
    const int width = std::max(560, channels * 178 + 190);
    return {std::min(width, screen.width() - 40), std::min(640, screen.height() - 40)};
}

void MixerWindow::show()
{
    if (!model_)
        return;
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    // A normal decorated window: title bar, close and minimise buttons.
    auto* window = new QWidget(nullptr,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint);
    // Closing deletes the window and the view inside it, which clears window_ and view_.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setMinimumSize(560, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new MixerView(*model_, SettingsHub::shared().look());
    layout->addWidget(view);
    window->installEventFilter(this);

    const QList<QRect> areas = screens();
    const QRect main = areas.isEmpty() ? QRect(0, 0, 1600, 1000) : areas.first();
    const QSize size = sizeFor(int(MixerRules::channels(model_->project()).size()), main.size());
    QPoint topLeft(0, 0);
    // Only the corner of the saved frame is used; its size gives way to one that fits the present
    // channel count.
    if (const std::optional<QString> saved = defaults().string(frameKey))
        if (const std::optional<QRect> frame = parseFrame(*saved))
            topLeft = frame->topLeft();
    QRect frame(topLeft, size);
    // One area must hold the whole frame: a frame straddling two screens is centred on the main
    // one.
    bool inside = false;
    for (const QRect& area : areas)
        inside = inside || area.contains(frame);
    if (!inside)
        frame.moveCenter(main.center());
    // Whole on its screen with the title bar and borders, or its close button may lie off it.
    window->setGeometry(
        ScreenFit::fitted(frame, ScreenFit::decoration(window), ScreenFit::areaFor(frame, areas)));
    window_ = window;
    view_ = view;
    window->show();
    ScreenFit::keepInside(window);
    window->raise();
    window->activateWindow();
}

void MixerWindow::toggle()
{
    if (window_)
        close();
    else
        show();
}

void MixerWindow::close()
{
    if (window_)
        window_->close();
}

void MixerWindow::saveFrame()
{
    // geometry() leaves out the title bar and borders, as setGeometry() in show() does, so
    // reopening does not shift the window by their size.
    if (window_)
        defaults().setString(frameKey, frameString(window_->geometry()));
}

bool MixerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window still exists at this point, so its geometry can be read; the event then goes on
    // to the window.
    if (watched == window_ && event->type() == QEvent::Close)
        saveFrame();
    return QObject::eventFilter(watched, event);
}

} // namespace tx
