/*
 * Fills the speed hooks of the timeline and the inspector with functions that get the editor model
 * at each call, so they hold no model and can be installed before one exists.
 */
#include "wire_speed.h"

#include "editor/editor_model.h"
#include "tools/speed/retiming.h"
#include "tools/speed/speed_render.h"
#include "tools/speed/speed_tools.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/inspector/speed_section.h"
#include "ui/timeline/timeline_drop_services.h"

#include <QCoreApplication>

namespace tx {

void installSpeed(TimelineDropServices& timeline, InspectorHosts& inspector)
{
    timeline.setSpeed
        = [](EditorModel& model, const QUuid& id, double speed) { (void)setSpeed(model, id, speed); };
    timeline.setRamp
        = [](EditorModel& model, const QUuid& id, const std::optional<QList<SpeedPoint>>& points) {
              (void)setRamp(model, id, points);
          };
    timeline.reverseClip = [](EditorModel& model, const QUuid& id) { (void)reverseClip(model, id); };
    timeline.freezeFrame = [](EditorModel& model, double length) { (void)freezeFrame(model, length); };
    // No parent is passed, so the caller has to place the section in a parent or delete it.
    inspector.speedSection = [](EditorModel& model, const Clip& clip, const Look& look) -> QWidget* {
        return new SpeedSection(model, clip, look);
    };
    // A render may run for hours: it ends with the program, and its temporary files go with it.
    static bool connected = false;
    // The flag keeps a second install from connecting again; without an application it stays
    // false, so a later install can still connect.
    if (!connected && QCoreApplication::instance()) {
        connected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), [] { SpeedRender::stopAll(); });
    }
}

} // namespace tx
