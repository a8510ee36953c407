#include "wire_adjustments.h"

#include "pending.h"
#include "wire_effects.h"

#include "ui/kit/group2.h"
#include "ui/theme/look.h"
#include "ui/theme/tfonts.h"

#include <QLabel>

namespace tx {
namespace {

const QString audio = QStringLiteral("Clip audio controls");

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
    const auto section = [&pending](const char* hook, const QString& title, const QString& feature) {
        pending.note(QStringLiteral("InspectorHosts.") + QLatin1String(hook), feature);
        return [title, feature](EditorModel&, const Clip&, const Look& look) {
            return pendingGroup(title, feature, look);
        };
    };
    // The built-in and user presets are set by installPresets.
    hosts.audioSection = section("audioSection", QStringLiteral("Audio"), audio);
    return hosts.withDefaults();
}

} // namespace tx
