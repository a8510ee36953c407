/*
 * Builds a panel with the module's title at the top and one muted sentence centred in the space
 * below. Both texts are set once, at construction; text() is static, so the sentence can be had
 * without a panel.
 */
#include "ui/window/module_placeholder.h"

#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tx {

ModulePlaceholder::ModulePlaceholder(Module module, const Look& look, QWidget* parent)
    : Panel(look, 12, true, parent)
    , module_(module)
{
    QVBoxLayout* column = contentLayout();
    column->setSpacing(Spacing::group);
    column->addWidget(new Label2(Modules::title(module), look, 9.5, this));
    // This stretch and the equal one after the line share the spare height, which keeps the line
    // in the middle.
    column->addStretch(1);
    auto* line = new QLabel(text(module), this);
    line->setObjectName(QStringLiteral("placeholderText"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setFont(TFonts::body(12));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, look.muted);
    line->setPalette(palette);
    column->addWidget(line);
    column->addStretch(1);
}

QString ModulePlaceholder::text(Module module)
{
    switch (module) {
    case Module::browser:
        return QStringLiteral("Media, effects, transitions and titles will be listed here.");
    case Module::inspector:
        return QStringLiteral("The selected clip's adjustments will be shown here.");
    case Module::viewer:
    case Module::timeline:
        break;
    }
    // Viewer and timeline have no sentence of their own, so their title stands in.
    return Modules::title(module);
}

} // namespace tx
