// A window with every control of the kit in the studio and carbon looks, side by side, saved as a
// PNG so that readers can see the kit. Run by scripts/kit-gallery under Xvfb:
//   tx_ui_gallery <output.png>
#include "platform/sys/background_job.h"
#include "platform/sys/scheduler.h"
#include "ui/kit/clip_waveform.h"
#include "ui/kit/group2.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/key.h"
#include "ui/kit/knob.h"
#include "ui/kit/label2.h"
#include "ui/kit/lcd.h"
#include "ui/kit/panel.h"
#include "ui/kit/sequence_tab.h"
#include "ui/kit/track_palette.h"
#include "ui/theme/tfonts.h"
#include "ui/window/exports_badge.h"
#include "ui/window/exports_feed.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

using namespace tx;

namespace {

// One running export and two waiting, for the badge.
class SampleFeed : public ExportsFeed {
public:
    SampleFeed()
    {
        // Only the running job is given a progress; the queued ones leave it at the constructor's
        // default.
        jobs_ << ExportJob(
            "Trailer.mp4", QUrl(), Exporter::Format::h264, Project(), ExportJob::State::running(), 0.42);
        jobs_ << ExportJob(
            "Cut 2.mp4", QUrl(), Exporter::Format::h264, Project(), ExportJob::State::queued());
        jobs_ << ExportJob(
            "Cut 3.mp4", QUrl(), Exporter::Format::h264, Project(), ExportJob::State::queued());
    }
    QList<ExportJob> jobs() const override { return jobs_; }
    // The same figure for every job keeps the badge's picture equal from run to run.
    std::optional<double> remaining(const ExportJob&) const override { return 65; }
    // The window is only photographed, so the actions that a user would trigger have nothing to
    // do.
    void cancel(const QUuid&) override { }
    void clearFinished() override { }
    void reveal(const QUrl&) override { }

private:
    QList<ExportJob> jobs_;
};

// A strip of the track palette's colours.
class Swatches : public QWidget {
public:
    using QWidget::QWidget;
    // Room for eight swatches, each 22 wide with a gap of 4. Painting follows the palette's real
    // size, so a ninth colour would start at x = 208, just past this width.
    QSize sizeHint() const override { return QSize(8 * 26, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < TrackPalette::colors().size(); ++i)
            p.fillRect(QRect(i * 26, 0, 22, 18), TrackPalette::colors()[i]);
    }
};

// Lays widgets out from the left at their natural width; the stretch at the end takes up the rest.
// The layout makes the new widget their parent, and the result itself has no parent until the
// caller adds it to a layout.
QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (QWidget* child : widgets)
        l->addWidget(child, 0, Qt::AlignVCenter);
    l->addStretch(1);
    return w;
}

// Builds one complete set of controls in the given look. Calling it once per look keeps the
// columns alike, so a control added here appears in both. Everything created ends up owned by the
// returned root through the layouts.
QWidget* column(const Look& look, ExportsFeed& feed, Scheduler& scheduler)
{
    auto* root = new QWidget;
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // look's background would be missing.
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, look.bg);
    root->setPalette(pal);
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(12);

    auto* heading = new QLabel(look.name);
    heading->setFont(TFonts::display(18));
    QPalette hp = heading->palette();
    hp.setColor(QPalette::WindowText, look.text);
    heading->setPalette(hp);
    l->addWidget(heading);

    auto* transport = new Panel(look);
    transport->contentLayout()->addWidget(new Label2("Transport", look));
    auto* lcd = new LCD(look);
    auto* tc = new QLabel("00:01:30:12");
    tc->setFont(TFonts::lcd(18));
    auto* length = new QLabel("/ 00:04:00:00");
    length->setFont(TFonts::lcd(12));
    lcd->addContent(tc);
    lcd->addContent(length, 0.65);
    transport->contentLayout()->addWidget(lcd);
    transport->contentLayout()->addWidget(row({new Key("", look, "play.fill", true),
        new Key("", look, "pause.fill"), new Key("Split", look, "scissors"),
        new Key("Snap", look, std::nullopt, true), new Key("", look, "trash"), new Key("Loop", look)}));
    l->addWidget(transport);

    auto* mix = new Panel(look);
    mix->contentLayout()->addWidget(new Label2("Mixer", look));
    // Drive shows a range other than 0 to 1: its 12 is the middle of 0 to 24, just as 0.5 is the
    // middle for Pan.
    mix->contentLayout()->addWidget(row({new Knob("Gain", 0.7, 0, 1, look), new Knob("Pan", 0.5, 0, 1, look),
        new Knob("Send", 0.15, 0, 1, look), new Knob("Drive", 12, 0, 24, look)}));
    auto* wave = new ClipWaveform;
    wave->setWave(
        1000,
        [](double from, double) {
            // A made-up envelope that depends only on the start of the requested range, so the
            // drawing is repeatable. It lies between 0.35, as at from = 0, and 0.95, and the two
            // sine rates make the bulges uneven.
            const float env
                = float(0.35 + 0.6 * std::abs(std::sin(from * 2.3)) * std::abs(std::sin(from * 7.1)));
            return WaveRange {-env, env * 0.9f, env * 0.45f};
        },
        0, 10);
    wave->setColor(look.audio.lighter(160));
    wave->setFixedSize(360, 44);
    mix->contentLayout()->addWidget(wave);
    l->addWidget(mix);

    auto* tabs = row({new SequenceTab("Main cut", true, look), new SequenceTab("B-roll", false, look),
        new SequenceTab("Director's cut", false, look), new IconButton("plus", 10, look.soft)});
    l->addWidget(tabs);

    auto* groupBody = new QWidget;
    auto* gl = new QVBoxLayout(groupBody);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(new Swatches);
    // Going through the painter's own list means a new icon shows up here without a change to this
    // code.
    QStringList iconNames = IconPainter::names();
    auto* icons = new QWidget;
    auto* il = new QHBoxLayout(icons);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(4);
    for (const QString& name : iconNames)
        il->addWidget(new IconButton(name, 14, look.text));
    il->addStretch(1);
    gl->addWidget(icons);
    l->addWidget(new Group2("Track colours and icons", look, groupBody, true, new Key("Reset", look)));
    l->addWidget(new Group2("Closed group", look, new QLabel("hidden"), false));
    // Wrapped in a row because the vertical layout would otherwise stretch the badge across the
    // column.
    l->addWidget(row({new ExportsBadge(feed, look, scheduler)}));
    l->addStretch(1);
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is built, since that removes the options Qt knows, such as
    // -platform, from argc and argv. What remains should be the output path.
    if (argc < 2) {
        std::fprintf(stderr, "usage: tx_ui_gallery <output.png>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Comes before the columns, whose labels ask for these fonts as they are built.
    TFonts::registerFonts();
    // Declared ahead of the window so that it outlives the badges that are given it.
    SampleFeed feed;

    QWidget window;
    window.setWindowTitle("Tavrix control kit");
    auto* l = new QHBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(column(Look::studio(), feed, Scheduler::main()));
    l->addWidget(column(Look::carbonLook(), feed, Scheduler::main()));
    window.show();

    // Counts as failed until the picture is written, so leaving the event loop early does not
    // report success.
    int code = 1;
    // Grab once the window is mapped and laid out, and the carbon panels' weave (drawn on a worker
    // after their first paint) is in.
    QTimer::singleShot(0, &window, [&] {
        // This first grab is thrown away: it forces the paint that starts the weave jobs. After
        // the wait, their posted results are delivered by hand, because the event loop cannot turn
        // while this callback runs. Only the second grab then has the finished panels.
        window.grab();
        BackgroundJobs::shared().waitForDone();
        QCoreApplication::sendPostedEvents();
        const QImage shot = window.grab().toImage();
        // Qt picks the image format from the file's extension, so a path without a known one fails
        // and the exit code is 1.
        code = shot.save(out) ? 0 : 1;
        if (code != 0)
            std::fprintf(stderr, "tx_ui_gallery: cannot write %s\n", argv[1]);
        app.quit();
    });
    // Blocks until the callback quits the application, which keeps the locals it captured by
    // reference alive.
    app.exec();
    return code;
}
