#include "wire_adjustments.h"

#include "pending.h"
#include "wire_effects.h"

#include "ui/kit/group2.h"
#include "ui/kit/key.h"
#include "ui/theme/look.h"
#include "ui/theme/tfonts.h"

#include <QLabel>

namespace tx {
namespace {

const QString presets = QStringLiteral("Effect presets");
const QString modules = QStringLiteral("Module windows");
const QString speed = QStringLiteral("Speed changes");

// A section's place while its feature is not built: the titled group with one line saying so.
QWidget* pendingGroup(const QString& title, const QString& feature, const Look& look)
{
    auto* note = new QLabel(Pending::statusText(feature));
    note->setFont(TFonts::body(10.5));
    note->setWordWrap(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, look.muted);
    note->setPalette(palette);
    return new Group2(title, look, note);
}

} // namespace

InspectorHosts installInspector(Pending& pending)
{
    InspectorHosts hosts;
    hosts.undockKey = [t = pending.action(QStringLiteral("InspectorHosts.undockKey"), modules)](
                          const Look& look, QWidget* parent) -> QWidget* {
        auto* key = new Key(QStringLiteral("UNDOCK"), look, std::nullopt, false, false, parent);
        key->setToolTip(Pending::statusText(modules));
        QObject::connect(key, &Key::clicked, key, t);
        return key;
    };
    const auto section = [&pending](const char* hook, const QString& title, const QString& feature) {
        pending.note(QStringLiteral("InspectorHosts.") + QLatin1String(hook), feature);
        return [title, feature](EditorModel&, const Clip&, const Look& look) {
            return pendingGroup(title, feature, look);
        };
    };
    // The built-in catalogue holds the engines alone until the preset library is in: an effect
    // dropped from it names its engine and resets to the engine's defaults.
    pending.note(QStringLiteral("InspectorHosts.builtInPreset"), presets);
    hosts.builtInPreset = engineEffect;
    pending.note(QStringLiteral("InspectorHosts.userPresetInstance"), presets);
    hosts.userPresetInstance = [](const QString&) { return std::optional<EffectInstance>(); };
    hosts.saveUserPreset = [t = pending.action(QStringLiteral("InspectorHosts.saveUserPreset"), presets)](
                               const QString&, const EffectInstance&, double) {
        t();
        return false;
    };
    hosts.speedSection = section("speedSection", QStringLiteral("Speed"), speed);
    return hosts.withDefaults();
}

} // namespace tx
