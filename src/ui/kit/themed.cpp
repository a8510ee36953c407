#include "ui/kit/themed.h"

#include "ui/kit/look_palette.h"
#include "ui/theme/settings_hub.h"

namespace tx {

void applyLook(QWidget* root, const Look& look)
{
    if (!root)
        return;
    if (auto* themed = dynamic_cast<Themed*>(root))
        themed->setLook(look);
    if (usesLookPalette(root))
        useLookPalette(root, look);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (auto* themed = dynamic_cast<Themed*>(child))
            themed->setLook(look);
        if (usesLookPalette(child))
            useLookPalette(child, look);
        child->updateGeometry();
    }
    root->updateGeometry();
    root->update();
}

LookFollower::LookFollower(QWidget* root, SettingsHub& hub)
    : QObject(root)
    , root_(root)
    , hub_(hub)
{
    connect(&hub, &SettingsHub::changed, this, [this](const QString& key) {
        if (key == SettingsHub::lookKey || key == SettingsHub::scaleKey || key == SettingsHub::brightnessKey
            || key == SettingsHub::contrastKey)
            refresh();
    });
    refresh();
}

void LookFollower::refresh()
{
    applyLook(root_, hub_.look());
}

} // namespace tx
