// The two save operations of the cover maker: the previewed size to one named file, and every
// catalogue size into a chosen folder. Rendering, encoding and writing run in the background on
// copies taken when the panel closes; outcomes come back on the main thread.
#include "tools/cover/cover_maker_model.h"

#include "editor/editor_document.h"
#include "model/project.h"
#include "platform/sys/scheduler.h"
#include "tools/cover/cover_export.h"
#include "tools/cover/cover_renderer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tx {

void CoverMakerModel::exportCurrent(EditorDocument& model)
{
    const CoverSize size = CoverSizes::byID(previewID_);
    const bool jpeg = jpeg_;
    const QString ext = jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
    FileDialogs::SavePanel panel;
    panel.allowed.mimeTypes = {jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png")};
    panel.allowed.extensions = {ext};
    panel.nameField = CoverExport::baseName(design_.title, model.project().name) + QStringLiteral(" - ")
        + size.file + u'.' + ext;
    const std::optional<QUrl> url
        = services_.panels.saveFile ? services_.panels.saveFile(panel) : std::nullopt;
    if (!url || url->isEmpty())
        return;
    const CoverDesign design = design_;
    const std::optional<CoverPicture> picture = picture_;
    const QUrl target = *url;
    busy_ = true;
    emit changed();
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    const QPointer<EditorDocument> editor(&model); // told of a failure, if it is still there
    runInBackground([sched, weak, editor, design, picture, size, jpeg, target] {
        const QImage cover = CoverRenderer::render(design, picture, size.width, size.height);
        const QByteArray bytes = CoverExport::data(cover, jpeg);
        // The panel asked about replacing; the old file goes only once the new one is whole.
        const bool ok
            = !cover.isNull() && !bytes.isEmpty() && CoverExport::replace(target.toLocalFile(), bytes);
        publish(sched, weak, [ok, target, editor](CoverMakerModel& m) {
            m.busy_ = false;
            if (ok) {
                m.setNote(QStringLiteral("Saved ") + QFileInfo(target.toLocalFile()).fileName() + u'.');
                if (m.services_.panels.reveal)
                    m.services_.panels.reveal({target});
            } else if (editor) {
                editor->alert(QStringLiteral("The cover couldn't be saved"),
                    QStringLiteral("Check there's space on the drive and that you can save to that folder, "
                                   "then try again."));
            }
            emit m.changed();
        });
    });
}

void CoverMakerModel::exportAll(EditorDocument& model)
{
    CoverPanels::FolderPanel panel;
    panel.prompt = QStringLiteral("Save Here");
    panel.message = QStringLiteral("Choose a folder. Tavrix saves one cover for each site: YouTube, "
                                   "Shorts/TikTok/Reels, Instagram (2), Facebook and X.");
    const std::optional<QUrl> url
        = services_.panels.chooseFolder ? services_.panels.chooseFolder(panel) : std::nullopt;
    if (!url || url->isEmpty())
        return;
    const CoverDesign design = design_;
    const std::optional<CoverPicture> picture = picture_;
    const bool jpeg = jpeg_;
    const QString base = CoverExport::baseName(design_.title, model.project().name);
    const QString folder = url->toLocalFile();
    busy_ = true;
    emit changed();
    Scheduler* sched = &scheduler();
    std::weak_ptr<CoverMakerModel*> weak = self_;
    const QPointer<EditorDocument> editor(&model); // told of a failure, if it is still there
    runInBackground([sched, weak, editor, design, picture, jpeg, base, folder] {
        const CoverExport::Written written = CoverExport::writeAll(design, picture, folder, base, jpeg);
        publish(sched, weak, [written, folder, editor](CoverMakerModel& m) {
            m.busy_ = false;
            if (written.error) {
                if (editor)
                    editor->alert(QStringLiteral("Some covers couldn't be saved"), *written.error);
            } else {
                m.setNote(QStringLiteral("Saved ") + QString::number(written.urls.size())
                    + QStringLiteral(" covers in ") + QDir(folder).dirName() + u'.');
                if (m.services_.panels.reveal)
                    m.services_.panels.reveal(written.urls);
            }
            emit m.changed();
        });
    });
}

} // namespace tx
