/*
 * Fills in the colour chooser with Qt's own dialog where none is set, working on a copy so the
 * original set stays unchanged.
 */
#include "ui/inspector/inspector_hosts.h"

#include <QColorDialog>

namespace tx {

InspectorHosts InspectorHosts::withDefaults() const
{
    InspectorHosts out = *this;
    if (!out.chooseColor)
        out.chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor picked
                = QColorDialog::getColor(initial, parent, QString(), QColorDialog::ShowAlphaChannel);
            // A cancelled dialog returns an invalid colour.
            if (!picked.isValid())
                return std::nullopt;
            return picked;
        };
    return out;
}

} // namespace tx
