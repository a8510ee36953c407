#include "wire_cover.h"

#include "export_reveal.h"

#include "editor/editor_document.h"
#include "editor/file_dialogs.h"
#include "media/stickers.h"
#include "platform/vision/dlib_face_landmarker.h"
#include "tools/cover/cover_faces.h"
#include "ui/cover/cover_maker_sheet.h"
#include "ui/theme/settings_hub.h"

#include <QColorDialog>

namespace tx {

CoverHooks installCover(
    EditorDocument& model, const PlayheadClock& playhead, FileDialogs& dialogs, const CoverDesktop& desktop)
{
    CoverHooks hooks;
    // Only the face boxes count here, so this landmarker goes without the landmark model: the
    // cover's first scan does not wait for that file to load, and it does not queue behind the
    // retouch engines' detections on theirs. The cover maker calls it from its background work.
    hooks.faces = CoverFaces::detector(std::make_shared<DlibFaceLandmarker>(std::string()));

    CoverPanels panels;
    FileDialogs* d = &dialogs;
    panels.saveFile = [d](const FileDialogs::SavePanel& panel) { return d->save(panel); };
    panels.openImage = [d](const FileDialogs::OpenPanel& panel) { return d->open(panel); };
    if (desktop.chooseFolder)
        panels.chooseFolder = [f = desktop.chooseFolder](const CoverPanels::FolderPanel& panel) {
            return f(panel.prompt, panel.message);
        };
    if (desktop.reveal)
        panels.reveal = desktop.reveal;
    else
        // The file manager opens the folder with the first file selected.
        panels.reveal = [](const QList<QUrl>& urls) {
            if (!urls.isEmpty())
                revealInFileManager(urls.front());
        };

    EditorDocument* editor = &model;
    const PlayheadClock* clock = &playhead;
    hooks.makeSheet = [editor, clock, panels, faces = hooks.faces](std::function<void()> close) -> QWidget* {
        CoverMakerSheet::Services services;
        services.model.panels = panels;
        services.model.faces = faces;
        services.design.stickers = [] { return Stickers::all(); };
        services.design.chooseColor = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
            const QColor picked = QColorDialog::getColor(initial, owner);
            if (!picked.isValid())
                return std::nullopt;
            return picked;
        };
        services.design.chooseSticker = [d = panels.openImage](const QString& message) {
            FileDialogs::OpenPanel panel;
            panel.allowed.mimeTypes = {QStringLiteral("image/*")};
            panel.message = message;
            return d(panel);
        };
        return new CoverMakerSheet(
            *editor, *clock, std::move(services), std::move(close), SettingsHub::shared().look());
    };
    return hooks;
}

} // namespace tx
