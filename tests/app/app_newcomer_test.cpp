// A newcomer's first session in the composed program, offscreen, where the real window showed
// rough edges: a mixed choice of files imported at once, readable text in every look, menu titles
// with ampersands, the docked mixer whole and an audio lane at first start, placing a picture by
// hand, a floating panel near the screen's edge, a recorded Quick key, the clip under a
// right-click, the previews of a rendered clip and of a video's sound, the voice order in a locale
// without a language and the program's keys from the help window.
#include "app_driver.h"

#include "editor/quick_transform.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "tools/auto/action_recorder.h"
#include "tools/voice/speech_maker.h"
#include "ui/browser/browser_panel.h"
#include "ui/browser/transition_row.h"
#include "ui/browser/transitions_tab.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/transform_section.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/slider_track.h"
#include "ui/mixer/mixer_dock.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/settings_hub.h"
#include "ui/window/main_window.h"
#include "ui/window/qt_file_dialogs.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace tx::test {
namespace {

class AppNewcomer : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        // The raw pointer owns the directory from here until TearDownTestSuite, across all tests
        // of the suite. It has to be set before the first call of file(), which reads it
        // unchecked.
        sources = makeTempDir().release();
        // Makes clip1 to clip3 with sound at 220, 440 and 660 Hz. Every one has a picture and a
        // sound stream, so one file can end up as a clip on a video track and another on an audio
        // track.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(makeMedia(file(QStringLiteral("clip%1.mp4").arg(i)),
                {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=2", "-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=2").arg(220 * i), "-c:v",
                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        ASSERT_TRUE(makeMedia(file(QStringLiteral("tone.wav")),
            {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=2", "-c:a", "pcm_s16le"}));
        ASSERT_TRUE(makeMedia(file(QStringLiteral("still.png")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1"}));
        // A file that is present and readable but holds no media, for the import that has to
        // refuse it. The text reaches the disk when notes goes out of scope at the end of this
        // function.
        QFile notes(file(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("shot list\n");
    }
    static void TearDownTestSuite()
    {
        // Deleting null is harmless, so this also holds when the setup stopped before the
        // directory was made.
        delete sources;
        sources = nullptr;
    }
    static QString file(const QString& name) { return sources->filePath(name); }
    static QUrl url(const QString& name) { return QUrl::fromLocalFile(file(name)); }

    void SetUp() override
    {
        // The base class goes first, then its options are taken and altered, and rebuildApp comes
        // last because the program has to be built from the altered options.
        AppDriver::SetUp();
        App::Options options = appOptions();
        // Records what the program asked for and answers with chosenFiles as it stands at the
        // moment of the call, so a test can fill that list after SetUp as long as it does so
        // before choosing the menu item.
        options.openFiles = [this](const FileDialogs::OpenPanel& panel) {
            offered.append(panel);
            return chosenFiles;
        };
        // Answers the question for a name without a dialog; the recorder test looks for this same
        // name in the saved action and in the final status.
        options.askActionName
            = [](const QStringList&) { return std::optional<QString>(QStringLiteral("Fades")); };
        // The program works with the fixture's own scheduler, so a test moves a replay on with
        // runPending and advance instead of waiting for real pauses.
        options.actionReplay = &replayTimers;
        rebuildApp(options);
    }
    void TearDown() override
    {
        // The settings are shared by the whole process, so a look chosen in one test would carry
        // over into the next. TearDown also runs after a failed ASSERT, which covers a test that
        // stops halfway through its looks.
        SettingsHub::shared().setLookId(QStringLiteral("studio"));
        AppDriver::TearDown();
    }

    // Starts with the files handed over and waits until every one is on the timeline.
    void startWith(const QStringList& names)
    {
        QList<QUrl> files;
        for (const QString& n : names)
            files << url(n);
        // An ASSERT leaves only the function it stands in. The wrapper passes a failed start on to
        // this helper, and the tests wrap startWith in the same way so that they stop too.
        ASSERT_NO_FATAL_FAILURE(start(files));
        ASSERT_TRUE(waitUntil(
            [&] {
                // Media items must match the names exactly, but clips only have to be at least as
                // many: clip1.mp4 and tone.wav are two items, yet clip1 can stand on the timeline
                // twice, as picture and as sound.
                int placed = 0;
                for (const Track& t : model().project().tracks)
                    placed += int(t.clips.size());
                return model().project().media.size() == names.size() && placed >= names.size();
            },
            importWait))
            << "the files never came in; status: " << model().status().toStdString();
    }
    // The clip of a media item of that name on a track of that kind.
    std::optional<Clip> clipOf(const QString& name, TrackKind kind) const
    {
        // Goes through the tracks in order and returns the first match as a copy. Later edits do
        // not show in that copy, which is why tests ask the model again by the clip's id after
        // changing something.
        for (const Track& t : model().project().tracks)
            if (t.kind == kind)
                for (const Clip& c : t.clips)
                    if (const std::optional<MediaItem> m = media(c); m && m->name == name)
                        return c;
        return std::nullopt;
    }
    // The clip has to be on the timeline: the result of locate is used without a check.
    int trackOf(const QUuid& clip) const { return model().locate(clip)->track; }
    // Gives null while the inspector shows no adjustments or the section is not there, so tests
    // wait for a non-null result after selecting a clip.
    TransformSection* transform() const
    {
        ClipAdjustments* adjustments = app->view().compact()->inspector()->adjustments();
        return adjustments
            ? qobject_cast<TransformSection*>(adjustments->section(ClipAdjustments::Section::transform))
            : nullptr;
    }

    static inline QTemporaryDir* sources = nullptr;
    QList<FileDialogs::OpenPanel> offered;
    // Has to stay declared above replayTimers, which is constructed from it: members are built in
    // this order and destroyed in the reverse one.
    ManualClock replayClock;
    ManualScheduler replayTimers {replayClock};
};

// Checks the waveform in two steps: first that its data arrives, then that the lanes really paint
// it. Data alone would not show that anything is drawn.
TEST_F(AppNewcomer, AVideosSoundAndASoundFileShowTheirWaveformsOnTheirAudioTracks)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("clip1.mp4"), QStringLiteral("tone.wav")}));
    for (const QString& name : {QStringLiteral("clip1"), QStringLiteral("tone")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<Clip> sound = clipOf(name, TrackKind::audio);
        ASSERT_TRUE(sound) << "no clip on an audio track";
        const MediaItem item = *media(*sound);
        ASSERT_TRUE(waitUntil([&] { return lanes()->services().wave(item).buckets > 0; }, importWait))
            << "no waveform";
        // Drawn, although the tone is at -18 dBFS: six points off the middle (clear of the volume
        // line) the block shows the waveform's light core, not only its fill.
        QApplication::processEvents();
        const QImage shot = lanes()->grab().toImage();
        const TimelineRow lane = row(trackOf(sound->id));
        // Half the row's height plus six: a row at 100 that is 60 high is sampled at 136.
        const int y = int(lane.y + lane.height / 2) + 6;
        // Counts columns along that one line whose grey value is above 200 of 255. The first and
        // last 0.2 seconds are left out, so a two-second clip is sampled from 0.2 to 1.8 seconds
        // and its edges cannot add to the count.
        int light = 0;
        for (int x = int(xAt(sound->start + 0.2)); x < int(xAt(sound->end() - 0.2)); ++x)
            light += qGray(shot.pixel(x, y)) > 200;
        EXPECT_GT(light, 10) << "the waveform is not drawn";
    }
}

// One unusable file among six must not hold up the other five: they come in, in the order chosen,
// and the sixth is named in an alert.
TEST_F(AppNewcomer, ImportMediaTakesEveryChosenFileAndNamesTheOneItCannot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    chosenFiles = {url("clip1.mp4"), url("clip2.mp4"), url("clip3.mp4"), url("tone.wav"), url("still.png"),
        url("notes.txt")};
    choose({QStringLiteral("File"), QStringLiteral("Import Media…")});
    ASSERT_TRUE(waitUntil([&] { return model().project().media.size() == 5; }, importWait))
        << model().project().media.size() << " of 5 came in; status: " << model().status().toStdString();
    QStringList names;
    for (const MediaItem& m : model().project().media)
        names << m.name;
    // The order must be that of the choice, and the names are the file names without their
    // extensions.
    EXPECT_EQ(names, (QStringList {"clip1", "clip2", "clip3", "tone", "still"}));
    // The alert is waited for separately, as the fifth item's arrival does not prove that the
    // refusal has already been reported.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.alerts.empty(); }, importWait));
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("A file couldn't be imported"));
    EXPECT_EQ(
        dialogs.alerts[0].second, QStringLiteral("notes.txt: this isn't a video, audio or picture file."));

    // The panel's filter shows every kind, so no typed name is dropped by the panel itself.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].message,
        QStringLiteral(
            "Choose video, audio, photos or camera RAW files (Canon CR2 / CR3, MP4, MOV, MTS, MXF…)"));
    const QString filter = QtFileDialogs::filter(offered[0].allowed);
    // A pattern counts only when a space or a closing parenthesis follows it, as in a Qt filter
    // such as "Media (*.mp4 *.MOV)"; a longer extension with the same beginning would not pass.
    // The comparison minds case, so both *.wav and *.WAV have to be listed.
    for (const char* pattern :
        {"*.mp4", "*.MOV", "*.wav", "*.WAV", "*.mp3", "*.png", "*.jpg", "*.cr2", "*.mts"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern) + QLatin1Char(' '))
            || filter.contains(QString::fromLatin1(pattern) + QLatin1Char(')')))
            << pattern;
}

// The text of the transitions tab, of the tool sheets and of the cover maker in every built-in
// look reads against the ground it is drawn on.
TEST_F(AppNewcomer, TransitionNamesSheetsAndTheCoverMakerReadInEveryLook)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* browser = qobject_cast<BrowserPanel*>(app->view().compact()->browserView());
    ASSERT_NE(browser, nullptr);
    // The cast below ties this index to the transitions tab: with another tab at 2 the test stops
    // there instead of checking the wrong texts.
    browser->setTab(2);
    auto* tab = qobject_cast<TransitionsTab*>(browser->current());
    ASSERT_NE(tab, nullptr);
    for (const Look& look : Look::builtIn()) {
        SCOPED_TRACE(look.id.toStdString());
        SettingsHub::shared().setLookId(look.id);
        QApplication::processEvents();
        // Looked up again for each look, after the events of the switch have run, so no pointer is
        // kept to a row that the switch may have replaced.
        const QList<TransitionRow*> rows = tab->findChildren<TransitionRow*>();
        ASSERT_FALSE(rows.isEmpty());
        // The panel's face runs between two colours, so a name has to read on both ends of it. The
        // first row is checked as a sample of the list.
        for (QLabel* name : rows.first()->findChildren<QLabel*>())
            for (const QColor& ground : {look.panelTop, look.panelBottom})
                EXPECT_GE(contrastRatio(name->palette().color(QPalette::WindowText), ground), 4.5)
                    << name->text().toStdString();
        // Both colour groups are read straight from the palette, so the disabled legend is checked
        // without having to disable the button.
        QAbstractButton* add = rows.first()->addButton();
        EXPECT_GE(
            contrastRatio(add->palette().color(QPalette::Active, QPalette::ButtonText), look.panelBottom),
            4.5);
        EXPECT_GE(
            contrastRatio(add->palette().color(QPalette::Disabled, QPalette::ButtonText), look.panelBottom),
            4.5);
    }

    // The sheets take the look chosen when they open: every label on their ground.
    for (const QString& id : {QStringLiteral("studio"), QStringLiteral("arctic"), QStringLiteral("matrix")}) {
        SCOPED_TRACE(id.toStdString());
        SettingsHub::shared().setLookId(id);
        for (const QString& tool : {QStringLiteral("Text to Speech…"),
                 QStringLiteral("Duck Music Under Voices…"), QStringLiteral("Cover Maker (Thumbnails)…")}) {
            QAction* item = toolsAction(tool);
            ASSERT_NE(item, nullptr) << tool.toStdString();
            item->trigger();
            QWidget* sheet = nullptr;
            ASSERT_TRUE(waitUntil(
                [&] {
                    // Starts afresh from the timeline's own sheet on each poll; a visible window
                    // called coverMakerSheet takes its place, since that tool may open as a
                    // separate window.
                    sheet = app->view().compact()->timeline()->sheet();
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QStringLiteral("coverMakerSheet") && w->isVisible())
                            sheet = w;
                    return sheet && sheet->isVisible();
                },
                5000))
                << tool.toStdString();
            const QColor ground = sheet->palette().color(QPalette::Window);
            int labels = 0;
            for (QLabel* label : sheet->findChildren<QLabel*>()) {
                const QString text = label->text();
                // Text only: a symbol drawn in the accent colour is an icon.
                if (!label->isVisibleTo(sheet)
                    || !std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                    continue;
                // Counted so that a sheet with hardly any text cannot pass merely because there
                // was nothing to compare.
                ++labels;
                EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), ground), 4.5)
                    << tool.toStdString() << ": " << label->text().toStdString();
            }
            EXPECT_GT(labels, 2) << tool.toStdString();
            // Closed as the user does, with its Cancel or Close button.
            QAbstractButton* close = nullptr;
            for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Cancel") || b->text() == QStringLiteral("Close"))
                    close = b;
            ASSERT_NE(close, nullptr) << tool.toStdString();
            // The sheet has to be gone before the next tool is triggered: the wait above accepts
            // whichever sheet is visible and could otherwise measure this one again.
            close->click();
            QApplication::processEvents();
        }
    }
}

// Qt reads a single ampersand in a menu title as the mark of a shortcut letter and does not show
// it, so a title that should show one has to hold two.
TEST_F(AppNewcomer, TheMixersInsertMenuShowsAmpersandsInItsTitles)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* dock = app->window().findChild<MixerDock*>();
    ASSERT_NE(dock, nullptr);
    ASSERT_FALSE(dock->strips().isEmpty());
    QMenu* menu = dock->strips().first()->inserts()->menu();
    // Sent by hand without opening the menu, so that whatever fills it on this signal has run
    // before the titles are read.
    emit menu->aboutToShow();
    QStringList shown;
    // A std::function because the walk calls itself for submenus. The check takes out the doubled
    // ampersands first: "Color && Air" leaves none and passes, while "Color & Air" leaves one and
    // fails.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            // What Qt shows is the title itself: no "&" is read as a mnemonic.
            EXPECT_FALSE(QString(a->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
                << a->text().toStdString();
            // With no icon text set, Qt derives it from the title without its shortcut marks, so
            // "Color && Air" is collected as "Color & Air", the form the list below compares.
            shown << a->iconText();
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(menu);
    for (const char* title : {"Low End & Loudness", "Color & Air", "Space & Width", "3D & Immersive",
             "Filter & Lo-Fi", "Creative & DJ"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(title))) << title;
}

// Mixer and audio lane compete for the same height in a window of default size, so both are
// checked together, and the mixer once more at the end.
TEST_F(AppNewcomer, TheFirstStartShowsTheDockedMixerWholeAndAnAudioLane)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QApplication::processEvents();
    EXPECT_EQ(app->window().size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
    TimelinePanel* timeline = app->view().compact()->timeline();
    ASSERT_NE(timeline->mixerDock(), nullptr) << "the mixer is docked at first start";
    // The mixer keeps its strips whole; the lanes scroll to the first audio track instead.
    ASSERT_TRUE(waitUntil([&] { return timeline->mixerDock()->height() >= MixerDock::dockHeight; }, 5000))
        << "the docked mixer is " << timeline->mixerDock()->height() << " points high";
    std::optional<TimelineRow> audio;
    // The row's kind is tested before its track index is used, as rows of other kinds need not
    // stand for a track. Once audio is set the later rows are passed over, which leaves the
    // topmost audio track.
    for (const TimelineRow& r : TimelineRows::compute(model().project(), model().viewport()))
        if (r.kind == TimelineRow::Kind::track && !audio
            && model().project().tracks[r.trackIndex].kind == TrackKind::audio)
            audio = r;
    ASSERT_TRUE(audio);
    QWidget* viewport = timeline->trackArea()->viewport();
    ASSERT_TRUE(waitUntil(
        [&] {
            // Mapped anew on each poll, because scrolling moves the lanes under the viewport. The
            // rectangle is one point wide and as high as the row, so the row must be visible from
            // top to bottom.
            const QRect row(
                timeline->lanes()->mapTo(viewport, QPoint(0, int(audio->y))), QSize(1, int(audio->height)));
            return viewport->rect().contains(row);
        },
        5000))
        << "the first audio track is not in the lanes' view, " << viewport->height() << " points high";
    EXPECT_TRUE(timeline->mixerDock()->isVisible());
}

// The picture of a clip placed by hand: a Shift-drag of 32 points on Position X moves it about a
// hundred pixels of the frame (a plain drag moves it about 900), and a typed value places it exactly.
TEST_F(AppNewcomer, PositionXMovesFinelyWithShiftAndTakesATypedValue)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    const std::optional<Clip> solid = model().selectedClip();
    ASSERT_TRUE(solid);
    ASSERT_TRUE(waitUntil([&] { return transform() != nullptr; }, 5000));
    SliderTrack* x = transform()->slider(QStringLiteral("Position X"))->slider();
    // Until the track has been laid out, xFor would give positions that mean nothing for the drag.
    ASSERT_TRUE(waitUntil([&] { return x->width() > 3 * SliderTrack::knobSize; }, 5000));
    const double from = x->xFor(0), y = x->height() / 2.0;
    // Fills in the buttons as Qt does for real input: a move names no button as its cause but has
    // the left one held, and a release names the left one with none held any more.
    auto send = [&](QEvent::Type type, double at, bool shift) {
        const QPointF p(at, y);
        QMouseEvent e(type, p, x->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
            shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(x, &e);
    };
    send(QEvent::MouseButtonPress, from, true);
    for (int dx = 4; dx <= 32; dx += 4)
        send(QEvent::MouseMove, from + dx, true);
    send(QEvent::MouseButtonRelease, from + 32, true);
    const double moved = model().clip(solid->id)->transform.x.value;
    // The lower limit shows that the drag had an effect, the upper one that Shift slowed it; a
    // plain drag of the same length would land far above 150.
    EXPECT_GT(moved, 20);
    EXPECT_LT(moved, 150) << "a fine drag of 32 points";

    // The four events Qt delivers for a double click, sent without Shift where the knob now
    // stands. The typed field is expected to exist only after them.
    send(QEvent::MouseButtonPress, x->xFor(moved), false);
    send(QEvent::MouseButtonRelease, x->xFor(moved), false);
    send(QEvent::MouseButtonDblClick, x->xFor(moved), false);
    send(QEvent::MouseButtonRelease, x->xFor(moved), false);
    QLineEdit* field = x->field();
    ASSERT_NE(field, nullptr) << "no typed field";
    field->setText(QStringLiteral("-480"));
    QTest::keyClick(field, Qt::Key_Return);
    // Exact equality is meant: a typed whole number goes through no pixel position and so has
    // nothing to be rounded by.
    EXPECT_EQ(model().clip(solid->id)->transform.x.value, -480);
}

// Double-clicks a clip with the pointer near the bottom edge and requires the whole panel, window
// frame included, to lie in the part of the screen left free for windows.
TEST_F(AppNewcomer, AFloatingPanelOpenedLowOnTheScreenOpensWhollyOnIt)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("clip1.mp4")}));
    const std::optional<Clip> clip = clipOf(QStringLiteral("clip1"), TrackKind::video);
    ASSERT_TRUE(clip);
    const QPointF at = pointAt(trackOf(clip->id), clip->start + 0.5);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // Only 20 pixels remain below this point, so a panel simply hung from the pointer would run
    // off the screen.
    QCursor::setPos(screen, area.left() + 200, area.bottom() - 20);
    mouse(lanes(), QEvent::MouseButtonPress, at);
    mouse(lanes(), QEvent::MouseButtonRelease, at);
    mouse(lanes(), QEvent::MouseButtonPress, at, true);
    mouse(lanes(), QEvent::MouseButtonRelease, at);
    QWidget* panel = app->panels().panel(PanelKind::clip(clip->id));
    ASSERT_NE(panel, nullptr) << "the double click opened no panel";
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(panel->frameGeometry()))
        << "panel at " << panel->frameGeometry().y() << " to " << panel->frameGeometry().bottom()
        << ", screen to " << area.bottom();
}

// A Quick "Fade in" pressed while recording is a step of the action; replayed on another timeline
// it fades in every clip, and the replay ends saying it is done.
TEST_F(AppNewcomer, TheRecorderKeepsTheQuickFadeInAndTheReplaySaysItIsDone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    ASSERT_TRUE(waitUntil([&] { return transform() != nullptr; }, 5000));
    ActionRecorder& recorder = app->actions();
    recorder.start();
    transform()->fadeInButton()->click();
    // The step names the effect and no clip, which is what lets it be replayed in a project where
    // the recorded clip does not exist.
    EXPECT_EQ(recorder.steps(), QList<RecAction> {RecAction::QuickOnAll {QStringLiteral("fadeIn")}});
    recorder.stop();
    ASSERT_FALSE(recorder.saved().isEmpty());
    const RecordedAction action = recorder.saved().first();
    EXPECT_EQ(action.name, QStringLiteral("Fades"));

    // Set before newProject, which may ask about the unsaved solid; the answer lets the project be
    // replaced.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    model().newProject();
    ASSERT_TRUE(model().project().duration() == 0) << "a new project";
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    model().seek(6, true);
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    recorder.play(action);
    // The first call runs what is due at once, the second moves the manual clock over the pause
    // after the step, and then the closing status can be read.
    replayTimers.runPending();
    replayTimers.advance(ActionRecorder::stepPause);
    EXPECT_EQ(model().status(), QStringLiteral("Action \"Fades\" done (1 step)."));
    int clips = 0, faded = 0;
    for (const Track& t : model().project().tracks)
        for (const Clip& c : t.clips) {
            ++clips;
            // The expected fade is worked out from each clip's own duration, so a fade copied from
            // one clip to another of different length would not match.
            faded += c.transform.opacity == QuickTransform::fadeIn(c.duration);
        }
    EXPECT_EQ(clips, 2);
    EXPECT_EQ(faded, clips);
}

TEST_F(AppNewcomer, ARightClickSelectsTheClipItsMenuActsOn)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("clip1.mp4"), QStringLiteral("clip2.mp4")}));
    const std::optional<Clip> first = clipOf(QStringLiteral("clip1"), TrackKind::video);
    const std::optional<Clip> second = clipOf(QStringLiteral("clip2"), TrackKind::video);
    ASSERT_TRUE(first && second);
    // Selects the other clip first, so that a selection of the second one below can only come from
    // the right-click.
    click(lanes(), pointAt(trackOf(first->id), first->start + 0.5));
    ASSERT_EQ(model().selection().clipID(), first->id);
    QString menuTitles;
    // Queued before the event is sent, because a menu run in its own event loop holds up sendEvent
    // until it closes. The timer fires inside that loop, notes the titles and closes the menu.
    // With no popup open, menuTitles stays empty and the check for Ripple Delete fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* a : static_cast<QMenu*>(popup)->actions())
                menuTitles += a->text() + QLatin1Char('|');
            popup->close();
        }
    });
    const QPoint at = pointAt(trackOf(second->id), second->start + 0.5).toPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, lanes()->mapToGlobal(at));
    QApplication::sendEvent(lanes(), &menu);
    EXPECT_TRUE(menuTitles.contains(QStringLiteral("Ripple Delete"))) << menuTitles.toStdString();
    EXPECT_EQ(model().selection().clipID(), second->id) << "the menu's clip is the selected one";
    ClipAdjustments* adjustments = app->view().compact()->inspector()->adjustments();
    ASSERT_NE(adjustments, nullptr);
    EXPECT_EQ(adjustments->clip().id, second->id) << "the Adjustments show the clicked clip";
}

TEST_F(AppNewcomer, AReversedClipShowsThumbnailsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("clip1.mp4")}));
    const std::optional<Clip> clip = clipOf(QStringLiteral("clip1"), TrackKind::video);
    ASSERT_TRUE(clip);
    // The service is a callable that may be unset, so it is checked before it is called.
    ASSERT_TRUE(lanes()->services().reverseClip);
    lanes()->services().reverseClip(model(), clip->id);
    ASSERT_TRUE(
        waitUntil([&] { return model().clip(clip->id) && model().clip(clip->id)->reversedFrom; }, importWait))
        << "no reversed rendering; status: " << model().status().toStdString();
    // The clip keeps its id but now points to the rendered media. The name check makes sure that
    // the thumbnails awaited below belong to the rendering and not to the original movie.
    const MediaItem reversed = *media(*model().clip(clip->id));
    EXPECT_NE(reversed.name, QStringLiteral("clip1"));
    EXPECT_TRUE(waitUntil([&] { return !lanes()->services().thumbs(reversed).isEmpty(); }, importWait))
        << "the reversed clip has no thumbnails";
}

// Depends on the voices and the locale of the machine, so it skips where there is nothing to
// compare and judges the order only when a fitting voice is installed.
TEST_F(AppNewcomer, TextToSpeechOffersTheUsersLanguageFirstAndEnglishWithoutOne)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QAction* item = toolsAction(QStringLiteral("Text to Speech…"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QWidget* sheet = app->view().compact()->timeline()->sheet();
    ASSERT_NE(sheet, nullptr);
    auto* voices = sheet->findChild<QComboBox*>();
    ASSERT_NE(voices, nullptr);
    if (voices->count() == 0)
        GTEST_SKIP() << "no voices installed";
    // A locale without a language (C, POSIX) counts as English.
    QString language = SpeechMaker::languageTag(QLocale::system().name()).section(QLatin1Char('-'), 0, 0);
    // The part before the first hyphen is the language: the tag "de-DE" gives "de", and an empty
    // tag falls back to "en".
    if (language.isEmpty())
        language = QStringLiteral("en");
    bool any = false;
    // Voices are matched by the language's English name, as QLocale gives it: "de" looks for
    // "German" in each entry.
    for (int i = 0; i < voices->count(); ++i)
        any = any || voices->itemText(i).contains(QLocale::languageToString(QLocale(language).language()));
    if (!any)
        GTEST_SKIP() << "no voice of the language " << language.toStdString();
    EXPECT_TRUE(voices->itemText(0).contains(QLocale::languageToString(QLocale(language).language())))
        << "first voice: " << voices->itemText(0).toStdString();
}

// The key is pressed in the help window while the main window is not the active one, so it shows
// that the program's shortcuts reach its other windows.
TEST_F(AppNewcomer, CtrlQQuitsFromTheHelpWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Help"), QStringLiteral("Tavrix Help")});
    QWidget* help = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("helpWindow") && w->isVisible())
                    help = w;
            return help != nullptr;
        },
        5000));
    // Shortcuts depend on which window is active, so the key is sent only once the help window has
    // become so.
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Q, Qt::ControlModifier);
    // Quitting is read from the main window no longer being shown, since the test process itself
    // goes on.
    EXPECT_TRUE(waitUntil([&] { return !app->window().isVisible(); }, 5000)) << "Ctrl+Q did not quit";
}

} // namespace
} // namespace tx::test
