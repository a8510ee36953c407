#include "wire_looks.h"

#include "editor/editor_model.h"
#include "platform/sys/processors.h"
#include "platform/vision/dlib_face_landmarker.h"
#include "platform/vision/rt_face_cache.h"
#include "platform/vision/standard_subject_detector.h"
#include "tools/looks/look_menus.h"
#include "tools/looks/reframe_commands.h"
#include "ui/looks/reframe_sheet.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_sheets.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace tx {

namespace {

QList<MenuItem> lookMenuItems(const QList<LookMenuEntry>& entries)
{
    QList<MenuItem> items;
    for (const LookMenuEntry& e : entries) {
        if (e.isDivider())
            items << MenuItem::divider();
        else if (!e.submenu.isEmpty())
            items << MenuItem::sub(e.title, lookMenuItems(e.submenu));
        else
            items << MenuItem::entry(e.title, e.action);
    }
    return items;
}

// The face cache keys faces by media identifier; a relinked file keeps its identifier but shows
// other pictures, so its faces are dropped whenever a media item's file changes.
void forgetRelinkedFaces(EditorModel& model)
{
    auto files = std::make_shared<QHash<QUuid, QUrl>>();
    const auto check = [files, &model] {
        for (const MediaItem& item : model.project().media) {
            const auto it = files->find(item.id);
            if (it != files->end() && *it != item.url)
                RTFaceCache::shared().forget(item.id);
            files->insert(item.id, item.url);
        }
    };
    check();
    QObject::connect(&model, &EditorModel::documentChanged, &model, check);
}

} // namespace

void installLooks(TimelineSheets& sheets, EditorModel& model)
{
    // One landmarker for the life of the process; its model file loads on the first detection.
    static const bool landmarkerSet = [] {
        RTFaceCache::shared().setLandmarker(std::make_shared<DlibFaceLandmarker>());
        return true;
    }();
    (void)landmarkerSet;

    // Auto Reframe finds subjects with the standard detectors and counts on every processor.
    setReframeSetup({std::make_shared<StandardSubjectDetector>(), usableProcessors()});
    sheets.lookToolItems = [](EditorModel& m, const TimelineSheets::Show& showReframe) {
        QPointer<EditorModel> guard(&m);
        ReframeActions a;
        a.reframe = [guard](bool everyClip) {
            if (guard)
                (void)autoReframe(*guard, everyClip);
        };
        a.makeVersion = [guard](const QString& label) {
            for (const ReframeShape& shape : ReframeShape::allCases())
                if (guard && shape.label() == label)
                    (void)makeShapeVersion(shape, *guard);
        };
        a.showOptions = showReframe;
        return lookMenuItems(lookToolsMenuItems(m, a));
    };
    sheets.reframeSheet = [](EditorModel& m, const TimelineSheets::Close& close) -> QWidget* {
        return new ReframeSheet(m, SettingsHub::shared().look(), close);
    };
    forgetRelinkedFaces(model);
}

} // namespace tx
