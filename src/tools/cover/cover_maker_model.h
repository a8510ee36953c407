// The state and operations behind the cover maker sheet: scanning the timeline (or the selected
// clip) for good frames, taking a candidate, the playhead frame or an own photo as the picture,
// the design and the last template, a small preview rendered 50 ms after the last change, and the
// two save operations. One model lives while the sheet is shown; it only reads the editor model.
//
// Main thread only. Heavy work (building the movie, scanning, grabbing, loading, rendering,
// writing) runs through the background runner and reports back through the scheduler; results
// are checked against the current state before they are published. Every change of a published
// value emits changed().
#pragma once

#include "editor/file_dialogs.h"
#include "tools/cover/cover_design.h"
#include "tools/cover/cover_frames.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class CoverMovie;
class EditorDocument;
class PlayheadClock;
class Scheduler;
struct Project;

// The cover maker's panels and the file manager. Tests answer them; the program connects the
// desktop's own.
struct CoverPanels {
    struct FolderPanel {
        QString prompt; // the button
        QString message;
    };
    std::function<std::optional<QUrl>(const FileDialogs::SavePanel&)> saveFile;
    std::function<std::optional<QUrl>(const FileDialogs::OpenPanel&)> openImage;
    std::function<std::optional<QUrl>(const FolderPanel&)> chooseFolder;
    std::function<void(const QList<QUrl>&)> reveal; // shows the files selected
};

struct CoverMakerServices {
    CoverPanels panels;
    CoverFaceDetector faces; // null: no faces
    Scheduler* scheduler = nullptr; // null: the main event loop's
    // Runs a job off the main thread; null: the background jobs' pool.
    std::function<void(std::function<void()>)> background;
    // Builds the movie frames are grabbed from; null: CoverMovie::build.
    std::function<std::shared_ptr<CoverMovie>(const Project&, QString*)> buildMovie;
};

class CoverMakerModel : public QObject {
    Q_OBJECT
public:
    enum class Scope { timeline, clip };
    static QString rawValue(Scope scope); // "Whole timeline", "Selected clip"

    static constexpr double previewDelay = 0.05; // seconds after the last change
    static constexpr int previewSide = 760;

    explicit CoverMakerModel(CoverMakerServices services, QObject* parent = nullptr);
    ~CoverMakerModel() override;

    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    const QList<CoverCandidate>& candidates() const { return candidates_; }
    bool scanning() const { return scanning_; }
    double progress() const { return progress_; }
    const std::optional<QUuid>& chosen() const { return chosen_; }
    const std::optional<CoverPicture>& picture() const { return picture_; }
    void setPicture(std::optional<CoverPicture> picture);
    const CoverDesign& design() const { return design_; }
    void setDesign(const CoverDesign& design);
    const QString& previewID() const { return previewID_; }
    void setPreviewID(const QString& id);
    const QImage& preview() const { return preview_; }
    bool jpeg() const { return jpeg_; }
    void setJpeg(bool jpeg);
    const QString& templateID() const { return templateID_; }
    const QString& note() const { return note_; }
    bool busy() const { return busy_; }

    void start(EditorDocument& model);
    void scan(EditorDocument& model);
    void stop();
    void choose(const CoverCandidate& candidate);
    // Uses the frame under the playhead (the editor model's clock()).
    void usePlayhead(EditorDocument& model, const PlayheadClock& playhead);
    void useOwnPhoto();
    void applyTemplate(const CoverTemplate& t);
    void refresh();
    void exportCurrent(EditorDocument& model);
    void exportAll(EditorDocument& model);

    // The preview's pixel size for a catalogue size: at most 760 on the longer side, never enlarged.
    static QSize previewSize(const CoverSize& size);
    // Sample times for a range of that many seconds: two a second, 8 to 32.
    static int sampleCount(double seconds);

signals:
    void changed();

private:
    void setNote(const QString& note);
    using Publish = std::function<void(CoverMakerModel&)>;
    // Runs fn on the main thread with the model, while the model lives; callable from any thread.
    static void publish(Scheduler* scheduler, std::weak_ptr<CoverMakerModel*> weak, Publish fn);
    void runInBackground(std::function<void()> job);
    std::shared_ptr<CoverMovie> buildMovie(const Project& project, QString* error) const;
    Scheduler& scheduler() const;

    CoverMakerServices services_;
    Scope scope_ = Scope::timeline;
    QList<CoverCandidate> candidates_;
    bool scanning_ = false;
    double progress_ = 0;
    std::optional<QUuid> chosen_;
    std::optional<CoverPicture> picture_;
    CoverDesign design_;
    QString previewID_ = QStringLiteral("yt");
    QImage preview_;
    bool jpeg_ = false;
    QString templateID_ = QStringLiteral("bold");
    QString note_;
    bool busy_ = false;

    std::shared_ptr<const CoverMovie> movie_;
    std::shared_ptr<std::atomic<bool>> scanFlag_ = std::make_shared<std::atomic<bool>>(false);
    // Each scan and each preview request has its generation; reports of older ones are dropped.
    std::uint64_t scanGeneration_ = 0;
    std::uint64_t renderGeneration_ = 0;
    std::uint64_t renderTimer_ = 0;
    // Shared with the jobs in flight: they publish only while the model lives.
    std::shared_ptr<CoverMakerModel*> self_;
};

} // namespace tx
