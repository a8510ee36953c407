/*
 * Builds a centred column of symbol space, title and docking button, then paints the module's
 * symbol over the blank widget that holds its place. The click goes straight to Workspace::dock.
 * The constructor and paintEvent are tied by the object name "icon": if the two strings differ,
 * the symbol is not drawn.
 */
#include "ui/window/undocked_placeholder.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/workspace.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

UndockedPlaceholder::UndockedPlaceholder(
    Module module, const Look& look, Workspace& workspace, QWidget* parent)
    : Panel(look, 14, true, parent)
    , module_(module)
{
    QVBoxLayout* column = contentLayout();
    column->setSpacing(Spacing::group);
    column->addStretch(1);
    auto* icon = new QWidget(this);
    // The room follows the font scale, with 4 pixels to spare: at scale 1 it is 30 high for a
    // symbol of 26.
    icon->setFixedHeight(int(26 * TFonts::scale()) + 4);
    column->addWidget(icon);
    auto* title = new QLabel(message(module), this);
    title->setFont(TFonts::body(13, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, look.soft);
    title->setPalette(palette);
    column->addWidget(title);
    dock_ = new QPushButton(QStringLiteral("Dock it back here"), this);
    column->addWidget(dock_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    Workspace* ws = &workspace;
    // The slot holds a plain pointer, so the workspace must outlive this button's last click.
    connect(dock_, &QPushButton::clicked, this, [ws, module] { ws->dock(module); });
    icon->setObjectName(QStringLiteral("icon"));
}

QString UndockedPlaceholder::message(Module module)
{
    return Modules::title(module) + QStringLiteral(" is in its own window");
}

void UndockedPlaceholder::paintEvent(QPaintEvent* event)
{
    // Panel paints first, so the symbol lands on top of it.
    Panel::paintEvent(event);
    if (auto* icon = findChild<QWidget*>(QStringLiteral("icon"))) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = 26 * TFonts::scale();
        const QRectF at(
            icon->geometry().center().x() - side / 2, icon->geometry().center().y() - side / 2, side, side);
        IconPainter::paint(p, at, Modules::icon(module_), look().muted);
    }
}

} // namespace tx
