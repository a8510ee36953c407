// Driving the composed program as its user does, offscreen: files dropped on the timeline's lanes,
// presses and drags of the mouse on them, keys through the key monitor and items of the window's
// menu bar. The App lives in a support folder of its own, with the panels and alerts answered by
// fakes and an export queue of the test's own that neither sounds nor opens a file manager.
// Waiting always runs the event loop until a condition holds, within a generous bound; the decoded
// pictures of movies come from the ffmpeg program, run with an argument list.
#pragma once

#include "app.h"
#include "app_fixture.h"
#include "editor/dialog_fakes.h"
#include "editor/editor_model.h"
#include "editor/viewport.h"
#include "platform/media/player.h"
#include "platform/sys/defaults.h"
#include "render/export_queue.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/cover/cover_maker_sheet.h"
#include "ui/inspector/clip_section.h"
#include "ui/timeline/menu_builder.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/tools_menu.h"
#include "ui/timeline/track_lanes_view.h"
#include "ui/window/compact_layout.h"
#include "ui/window/main_view.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tx::test {

// The share of the picture's pixels (every second one in each direction) within `tolerance` of the
// colour in each channel.
inline double colourShare(const QImage& image, QRgb colour, int tolerance)
{
    if (image.isNull())
        return 0;
    int hits = 0, all = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++all) {
            const QRgb c = image.pixel(x, y);
            hits += std::abs(qRed(c) - qRed(colour)) <= tolerance
                && std::abs(qGreen(c) - qGreen(colour)) <= tolerance
                && std::abs(qBlue(c) - qBlue(colour)) <= tolerance;
        }
    return all ? double(hits) / all : 0;
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
template <typename Condition> bool waitUntil(Condition done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// The player's current picture in 32-bit RGB; null without one.
inline QImage shownImage(const Player& player)
{
    const std::optional<PlayerFrame> frame = player.currentFrame();
    if (!frame || !frame->buffer)
        return {};
    return frame->buffer->toImage().convertToFormat(QImage::Format_RGB32);
}

// The mean red, green and blue of the player's current picture, 0..255; none without one.
inline std::optional<std::array<double, 3>> meanOfShown(const Player& player)
{
    const QImage image = shownImage(player);
    if (image.isNull())
        return std::nullopt;
    std::array<double, 3> sum {};
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb c = image.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
        }
    const double n = std::ceil(image.height() / 4.0) * std::ceil(image.width() / 4.0);
    for (double& v : sum)
        v /= n;
    return sum;
}

// Whether a mean colour lies within `tolerance` per channel of the colour scaled by `share`.
inline bool near(
    const std::optional<std::array<double, 3>>& mean, QRgb colour, double share, double tolerance)
{
    if (!mean)
        return false;
    return std::abs((*mean)[0] - qRed(colour) * share) < tolerance
        && std::abs((*mean)[1] - qGreen(colour) * share) < tolerance
        && std::abs((*mean)[2] - qBlue(colour) * share) < tolerance;
}

// The RMS level in dB of a file's sound between two times (seconds), decoded to mono float by the
// ffmpeg program; none when it fails or decodes under 1000 samples. Silence reads −200 dB.
inline std::optional<double> rmsDB(const QString& path, double from, double to)
{
    QByteArray pcm;
    const int code = runProgram(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-ss"),
            QString::number(from), QStringLiteral("-to"), QString::number(to), QStringLiteral("-vn"),
            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("f32le"),
            QStringLiteral("-")},
        &pcm);
    const qsizetype n = pcm.size() / qsizetype(sizeof(float));
    if (code != 0 || n < 1000)
        return std::nullopt;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, pcm.constData() + i * qsizetype(sizeof(float)), sizeof(float));
        sum += double(v) * v;
    }
    return 10 * std::log10(std::max(sum / double(n), 1e-20));
}

class AppDriver : public testing::Test {
protected:
    // Imports, exports and the first thumbnails take seconds; these bounds only end a broken run.
    static constexpr int importWait = 60000;
    static constexpr int exportWait = 240000;

    void SetUp() override
    {
        dir = makeTempDir();
        supportDir.emplace("TX_SUPPORT_DIR", QDir(dir->path()).filePath(QStringLiteral("support")).toUtf8());
        // Not a first launch: the help sheet the first launch opens would take the keys these tests
        // type, and the first launch's layout may hide the docked mixer where the window cannot
        // hold it (the first launch has tests of its own).
        Defaults::standard().setBool(MainView::welcomedKey, true);
        Defaults::standard().setBool(TimelinePanel::mixerDockedKey, true);
        ExportQueue::Options exports;
        exports.playSound = [](const QString&) {};
        exports.reveal = [this](const QUrl& url) { revealed.append(url); };
        // The fastest encoder setting: the pictures are checked, not the compression.
        exports.settings.encoderSpeed = QStringLiteral("ultrafast");
        queue = std::make_unique<ExportQueue>(exports);
        app = std::make_unique<App>(appOptions());
    }

    // What the App is built with here: the fakes' panels and alerts, the files the test chooses and
    // its export queue. A fixture that answers more of the program's questions adds its answers
    // and calls rebuildApp().
    App::Options appOptions()
    {
        App::Options options;
        options.dialogs = &dialogs;
        options.openFiles = [this](const FileDialogs::OpenPanel&) { return chosenFiles; };
        options.exports = queue.get();
        return options;
    }
    // The App built afresh with `options`, the previous one gone first.
    void rebuildApp(const App::Options& options)
    {
        releaseApp(app);
        app = std::make_unique<App>(options);
    }

    void TearDown() override
    {
        releaseApp(app);
        queue.reset();
        supportDir.reset();
    }

    // Shows the window as the program does, optionally with files handed over on the command line,
    // and makes it the active window so keys reach the key monitor.
    void start(const QList<QUrl>& files = {})
    {
        app->start(files);
        QApplication::setActiveWindow(&app->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }

    // A solid colour clip, `duration` seconds from `start`.
    static Clip solidClip(const QString& name, RGBA colour, double start, double duration)
    {
        Clip c;
        c.name = name;
        c.kind = Clip::ClipKind::color;
        c.solid = colour;
        c.start = start;
        c.duration = duration;
        return c;
    }

    // Starts with one silent movie made from a lavfi picture source (320 × 180 at 30 fps) dropped at
    // the start of the video track; `placed`: its clip as placed.
    void startWithMovie(const QString& name, const QString& source, Clip& placed)
    {
        const QString movie = out(name);
        ASSERT_TRUE(makeMedia(movie,
            {"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        ASSERT_NO_FATAL_FAILURE(start());
        const int track = videoTrack();
        ASSERT_GE(track, 0);
        ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(movie)}));
        ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
            << "the movie never reached the timeline; status: " << model().status().toStdString();
        placed = clips(track)[0];
    }

    // Starts with a 4 s tone handed over on the command line; `audio`: the index of its audio track.
    void startWithTone(int& audio)
    {
        const QString tone = out(QStringLiteral("tone.wav"));
        ASSERT_TRUE(makeMedia(tone,
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4,volume=0.5", "-c:a",
                "pcm_s16le"}));
        ASSERT_NO_FATAL_FAILURE(start({QUrl::fromLocalFile(tone)}));
        audio = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                const QList<Track>& tracks = model().project().tracks;
                for (int i = 0; i < tracks.size(); ++i)
                    if (tracks[i].kind == TrackKind::audio && !tracks[i].clips.isEmpty())
                        audio = i;
                return audio >= 0;
            },
            importWait))
            << "the tone never reached the timeline; status: " << model().status().toStdString();
    }

    EditorModel& model() const { return app->model(); }
    TrackLanesView* lanes() const { return app->view().compact()->timeline()->lanes(); }
    QString out(const QString& name) const { return QDir(dir->path()).filePath(name); }

    // The bottom video track, where imported pictures go.
    int videoTrack() const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = int(tracks.size()) - 1; i >= 0; --i)
            if (tracks[i].kind == TrackKind::video)
                return i;
        return -1;
    }

    // The clips of a track in time order.
    QList<Clip> clips(int trackIndex) const
    {
        QList<Clip> list = model().project().tracks.value(trackIndex).clips;
        std::sort(list.begin(), list.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        return list;
    }
    std::optional<MediaItem> media(const Clip& clip) const
    {
        return model().project().mediaItem(clip.mediaID);
    }
    // The first clip called `name` as it is now; none when there is none.
    std::optional<Clip> clipNamed(const QString& name) const
    {
        for (const Track& t : model().project().tracks)
            for (const Clip& c : t.clips)
                if (c.name == name)
                    return c;
        return std::nullopt;
    }

    // The lane row of a track in the lanes view's coordinates.
    TimelineRow row(int trackIndex) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model().project(), model().viewport()))
            if (r.kind == TimelineRow::Kind::track && r.trackIndex == trackIndex)
                return r;
        ADD_FAILURE() << "no lane row for track " << trackIndex;
        return {};
    }
    // The lanes view's x of timeline second t.
    double xAt(double t) const { return t * model().viewport().pps() - lanes()->scroll(); }
    // A point on a track's lane at timeline second t, `down` of the lane's height from its top.
    QPointF pointAt(int trackIndex, double t, double down = 0.5) const
    {
        const TimelineRow r = row(trackIndex);
        return {xAt(t), r.y + r.height * down};
    }
    // The middle of the new-track row (the one below the last track) at timeline second t.
    QPointF onNewTrackRow(double t) const
    {
        for (const TimelineRow& r : TimelineRows::compute(model().project(), model().viewport()))
            if (r.kind == TimelineRow::Kind::newTrack)
                return {xAt(t), r.y + r.height / 2};
        ADD_FAILURE() << "no new-track row";
        return {};
    }

    // Drags files from outside over the lanes view and drops them at `at`.
    void dropFiles(QPointF at, const QList<QUrl>& files)
    {
        QMimeData mime;
        mime.setUrls(files);
        dropOnLanes(at, mime, true);
    }

    // Drags `mime` over the lanes view and drops it at `at`; the drop must be taken, and so must
    // the move when `moveTaken`.
    void dropOnLanes(QPointF at, QMimeData& mime, bool moveTaken)
    {
        QWidget* view = lanes();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the lanes refused the drag";
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        if (moveTaken) {
            ASSERT_TRUE(move.isAccepted()) << "the lanes refused the drag here";
        }
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        ASSERT_TRUE(drop.isAccepted()) << "the lanes refused the drop";
    }

    // The mouse on a widget. Each press comes a second after the previous one, so no two presses
    // read as a double click unless `again` says so.
    void mouse(QWidget* w, QEvent::Type type, QPointF at, bool again = false)
    {
        if (type == QEvent::MouseButtonPress)
            stamp_ += again ? 50 : 1000;
        else
            stamp_ += 20;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        e.setTimestamp(stamp_);
        QApplication::sendEvent(w, &e);
    }
    void click(QWidget* w, QPointF at)
    {
        mouse(w, QEvent::MouseButtonPress, at);
        mouse(w, QEvent::MouseButtonRelease, at);
    }
    // A press, a move in eight steps and a release.
    void drag(QWidget* w, QPointF from, QPointF to)
    {
        mouse(w, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 8; ++i)
            mouse(w, QEvent::MouseMove, from + (to - from) * (i / 8.0));
        mouse(w, QEvent::MouseButtonRelease, to);
    }

    // A key as the user types it: to the widget with the keyboard focus, else to the window.
    void key(Qt::Key k)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : static_cast<QWidget*>(&app->window()), k);
    }

    // The item at the end of a path of titles in the window's menu bar ("File", "Export Movie",
    // "H.264 (MP4)"); null when there is none.
    QAction* menuItem(const QStringList& path) const
    {
        QList<QAction*> level = app->window().menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& title : path) {
            found = nullptr;
            for (QAction* a : level)
                if (a->text() == title)
                    found = a;
            if (!found)
                return nullptr;
            level = found->menu() ? found->menu()->actions() : QList<QAction*> {};
        }
        return found;
    }
    // The timeline's TOOLS menu as it opens, and the action titled `title` in it; null without one.
    QAction* toolsAction(const QString& title) const
    {
        const QList<ToolsMenu*> buttons = app->window().findChildren<ToolsMenu*>();
        if (buttons.isEmpty())
            return nullptr;
        QMenu* menu = buttons.first()->menu();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == menuText(title))
                return a;
        return nullptr;
    }
    // The Clip section of the inspector on screen, null when none is shown.
    ClipSection* clipSection() const
    {
        for (ClipSection* s : app->window().findChildren<ClipSection*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // TOOLS › the Cover Maker, and its sheet once it shows (within 5 s); null when it does not.
    CoverMakerSheet* openCover()
    {
        QAction* entry = toolsAction(LookToolsBMenu::coverTitle);
        if (!entry) {
            ADD_FAILURE() << "no Cover Maker item in the TOOLS menu";
            return nullptr;
        }
        entry->trigger();
        CoverMakerSheet* sheet = nullptr;
        waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    for (CoverMakerSheet* s : w->findChildren<CoverMakerSheet*>())
                        if (s->isVisible())
                            sheet = s;
                return sheet != nullptr;
            },
            5000);
        return sheet;
    }
    void choose(const QStringList& path)
    {
        QAction* item = menuItem(path);
        ASSERT_TRUE(item) << "no menu item " << path.join(QStringLiteral(" > ")).toStdString();
        ASSERT_TRUE(item->isEnabled()) << path.join(QStringLiteral(" > ")).toStdString();
        item->trigger();
    }

    // Exports as H.264 through the File menu, the save panel answering with `path`, and waits for
    // the queue's job to end, calling `watch` (when given) on every pass of the event loop until
    // then. Whether the job is done (a failure is reported with its message).
    bool exportMovie(const QString& path, const std::function<void()>& watch = {})
    {
        const qsizetype before = queue->jobs().size();
        dialogs.saveReplies.push_back(QUrl::fromLocalFile(path));
        choose({QStringLiteral("File"), QStringLiteral("Export Movie"), QStringLiteral("H.264 (MP4)")});
        if (queue->jobs().size() != before + 1) {
            ADD_FAILURE() << "the menu item added no export job";
            return false;
        }
        const QUuid id = queue->jobs().last().id;
        const bool ended = waitUntil(
            [&] {
                if (watch)
                    watch();
                return !job(id).isActive();
            },
            exportWait);
        EXPECT_TRUE(ended) << "the export did not end";
        const ExportJob j = job(id);
        const bool done = j.state.kind() == ExportJob::State::Kind::done;
        EXPECT_TRUE(done) << "the export of " << j.name.toStdString() << " ended "
                          << (j.state.kind() == ExportJob::State::Kind::failed ? "failed: " : "undone ")
                          << j.state.message().toStdString();
        return done;
    }
    ExportJob job(const QUuid& id) const
    {
        for (const ExportJob& j : queue->jobs())
            if (j.id == id)
                return j;
        return queue->jobs().last();
    }

    // Frame n of a movie as the ffmpeg program decodes it, scaled to `size` by pixel area; null when
    // it cannot be read.
    static QImage frame(const QString& path, int n, QSize size)
    {
        QByteArray rgb;
        const int code = runProgram(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
                QStringLiteral("select=eq(n\\,%1),scale=%2:%3:flags=area")
                    .arg(n)
                    .arg(size.width())
                    .arg(size.height()),
                QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                QStringLiteral("-")},
            &rgb);
        if (code != 0 || rgb.size() < qsizetype(size.width()) * size.height() * 3)
            return {};
        return QImage(reinterpret_cast<const uchar*>(rgb.constData()), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
            .copy();
    }

    // A duration ffprobe reads: the container's ("format") or the first video stream's ("v:0");
    // negative when it cannot be read.
    static double probedDuration(const QString& path, const QString& what)
    {
        QByteArray text;
        QStringList args {QStringLiteral("-v"), QStringLiteral("error")};
        if (what == QStringLiteral("format"))
            args << QStringLiteral("-show_entries") << QStringLiteral("format=duration");
        else
            args << QStringLiteral("-select_streams") << what << QStringLiteral("-show_entries")
                 << QStringLiteral("stream=duration");
        args << QStringLiteral("-of") << QStringLiteral("csv=p=0") << path;
        if (runProgram(QStringLiteral("ffprobe"), args, &text) != 0)
            return -1;
        bool ok = false;
        const double seconds = QString::fromLatin1(text.trimmed()).toDouble(&ok);
        return ok ? seconds : -1;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::optional<EnvironmentSwitch> supportDir; // the App's support folder is in `dir` during a test
    FakeDialogs dialogs;
    QList<QUrl> chosenFiles; // what the media open panel answers
    QList<QUrl> revealed; // what the queue asked the file manager to show
    std::unique_ptr<ExportQueue> queue;
    std::unique_ptr<App> app;

private:
    unsigned long long stamp_ = 1000000;
};

} // namespace tx::test
