#include "ui/window/credits_overlay.h"

#include "ui/kit/key.h"
#include "ui/theme/tfonts.h"
#include "ui/window/brand.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tx {

CreditsOverlay::CreditsOverlay(const Look& look, std::function<void()> close, QWidget* parent)
    : Panel(look, 24, true, parent)
{
    QVBoxLayout* column = contentLayout();
    column->setSpacing(12);
    auto addLine = [&](const QString& text, const QFont& font, const QColor& color) {
        auto* label = new QLabel(text, this);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        column->addWidget(label);
    };
    addLine(QStringLiteral("TAVRIX"), TFonts::display(34), look.text);
    addLine(Brand::line, TFonts::body(13, QFont::Bold), look.accent);
    addLine(Brand::domain(), TFonts::body(11), look.soft);
    auto* done = new Key(QStringLiteral("Close"), look, std::nullopt, false, true, this);
    connect(done, &Key::clicked, this, [close] {
        if (close)
            close();
    });
    column->addWidget(done, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(420, 240)));
}

} // namespace tx
