#include "ui/kit/themed.h"

#include "ui/kit/look_palette.h"
#include "ui/theme/settings_hub.h"

#include <optional>

namespace tx {

namespace {

// The text colours of a look a widget may have taken for its own palette, most common first.
constexpr QColor Look::*lookInks[]
    = {&Look::text, &Look::soft, &Look::muted, &Look::lcd, &Look::accent, &Look::accent2, &Look::lcdGlass};

// Which text colour of a look `colour` is, if it is one: of `look` itself before any other.
std::optional<QColor Look::*> inkOf(const QColor& colour, const Look& look, const QList<Look>& looks)
{
    for (QColor Look::*ink : lookInks)
        if ((look.*ink).rgba() == colour.rgba())
            return ink;
    for (QColor Look::*ink : lookInks)
        for (const Look& l : looks)
            if ((l.*ink).rgba() == colour.rgba())
                return ink;
    return std::nullopt;
}

// A widget's own text colours that came from a look become the same colours of `look`.
void reinkFromLook(QWidget* widget, const Look& look, const QList<Look>& looks)
{
    if (!widget->testAttribute(Qt::WA_SetPalette) || usesLookPalette(widget))
        return;
    QPalette pal = widget->palette();
    bool changed = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            if (!pal.isBrushSet(group, role))
                continue;
            const QColor now = pal.color(group, role);
            if (const std::optional<QColor Look::*> ink = inkOf(now, look, looks); ink && look.**ink != now) {
                pal.setColor(group, role, look.**ink);
                changed = true;
            }
        }
    if (changed)
        widget->setPalette(pal);
}

} // namespace

void applyLook(QWidget* root, const Look& look, const QList<Look>& pickable)
{
    if (!root)
        return;
    QList<Look> looks = pickable;
    looks.append(Look::rainbow());
    reinkFromLook(root, look, looks);
    if (auto* themed = dynamic_cast<Themed*>(root))
        themed->setLook(look);
    if (usesLookPalette(root))
        useLookPalette(root, look);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        // First, so that a Themed widget's own colouring below has the last word.
        reinkFromLook(child, look, looks);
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
    applyLook(root_, hub_.look(), hub_.looks());
}

} // namespace tx
