// Auto Edit in the composed program, offscreen: clips and a song imported into the bin, the sheet
// opened from the timeline's AUTO menu, a music video made, and the cuts read back from the saved
// project.
#include "app_driver.h"

#include "tools/auto/signals.h"
#include "tools/auto/wav_file.h"
#include "ui/auto/auto_edit_sheet.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace tx::test {
namespace {

// Drives the AUTO menu on synthetic sound whose beat times can be computed, so results are checked
// against numbers and not against a stored sample. At 120 BPM clicks are 60 / 120 = 0.5 s apart,
// counted from clickOffset. The fixture's lookups return null when nothing matches, and the tests
// assert on that before going on. Imports, edits and saves finish later on the event loop, so each
// is awaited through the model's state or status line before its result is read.
class AppAuto : public AppDriver {
protected:
    // The toolbar's AUTO button that is on screen.
    QToolButton* autoButton() const
    {
        for (QToolButton* b : app->window().findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("AUTO") && b->isVisibleTo(&app->window()))
                return b;
        return nullptr;
    }

    // An item of the AUTO menu, looked for in its submenus too, after the menu was asked to fill.
    QAction* autoItem(const QString& text) const
    {
        QToolButton* button = autoButton();
        if (!button || !button->menu())
            return nullptr;
        emit button->menu()->aboutToShow();
        // Breadth first: a top-level entry wins over one of the same text in a submenu. Submenus
        // are read without an aboutToShow of their own, so their entries must exist once the top
        // menu has filled.
        QList<QMenu*> menus {button->menu()};
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            for (QAction* a : menu->actions()) {
                if (a->text() == text)
                    return a;
                if (a->menu())
                    menus.append(a->menu());
            }
        }
        return nullptr;
    }

    // Only a visible sheet counts, so null also means closed, even while a hidden sheet object
    // still exists.
    AutoEditSheet* sheet() const
    {
        for (AutoEditSheet* s : app->window().findChildren<AutoEditSheet*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
};

TEST_F(AppAuto, AMusicVideoCutsOnTheBeatsOfTheSongInANewTab)
{
    const auto sources = makeTempDir();
    QList<QUrl> files;
    const char* colours[] = {"0xC03020", "0x2040C0", "0x20A040", "0xC0C020", "0x8020A0"};
    for (int i = 0; i < 5; ++i) {
        const QString path = sources->filePath(QStringLiteral("clip%1.mp4").arg(i));
        ASSERT_TRUE(makeMedia(path,
            {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:size=160x90:rate=30:duration=6").arg(colours[i]),
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        files.append(QUrl::fromLocalFile(path));
    }
    // The name has no suffix, and it is the text expected back in the song picker and in the
    // status line.
    const QString song = sources->filePath(QStringLiteral("song"));
    ASSERT_TRUE(writeMonoWav(song, clickTrack(120, 12, 22050), 22050));
    files.append(QUrl::fromLocalFile(song));

    start();
    chosenFiles = files;
    choose({QStringLiteral("File"), QStringLiteral("Import Media…")});
    // Five clips and the song make six; the sheet must not open before all are in.
    ASSERT_TRUE(waitUntil([&] { return model().project().media.size() == 6; }, importWait));
    // Copied before the edit is made, to compare with the parked sequence in the saved file.
    const QList<Track> before = model().project().tracks;

    QToolButton* button = autoButton();
    ASSERT_TRUE(button);
    emit button->menu()->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : button->menu()->actions())
        if (a->text() == QStringLiteral("Auto Edit…"))
            item = a;
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }, 5000));
    AutoEditSheet* s = sheet();
    // The test picks neither recipe nor song: these are the sheet's own defaults.
    EXPECT_EQ(s->recipe(), QStringLiteral("musicvideo"));
    EXPECT_EQ(s->songPicker()->currentText(), QStringLiteral("song"));
    s->countStepper()->setValue(1);
    EXPECT_EQ(s->makeButton()->text(), QStringLiteral("Make 1 Edit"));
    QTest::mouseClick(s->makeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }, 5000));

    // The sheet closes before the edit is known to be done; the new sequence becoming active marks
    // the end.
    ASSERT_TRUE(waitUntil(
        [&] { return model().project().activeSequenceName == QStringLiteral("Auto · Music Video 1"); },
        importWait))
        << model().status().toStdString();
    EXPECT_TRUE(
        model().status().startsWith(QStringLiteral("Made 1 edit with Music Video (song at 120 BPM).")))
        << model().status().toStdString();
    QStringList tabs;
    for (const auto& tab : model().sequenceNames())
        tabs << tab.second;
    EXPECT_EQ(tabs.size(), 2);
    EXPECT_TRUE(tabs.contains(QStringLiteral("Auto · Music Video 1")));

    const QString saved = out(QStringLiteral("auto.tavrix"));
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(saved));
    choose({QStringLiteral("File"), QStringLiteral("Save As…")});
    ASSERT_TRUE(waitUntil([&] { return !model().saving(); }, importWait));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto project = Project::decode(file.readAll());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->activeSequenceName, QStringLiteral("Auto · Music Video 1"));
    const Track* video = nullptr;
    for (const Track& t : project->tracks)
        if (t.name == QStringLiteral("Video 1"))
            video = &t;
    ASSERT_TRUE(video);
    // With a single clip starting at 0 the loop below would check no cut at all.
    ASSERT_GE(video->clips.size(), 3);
    const double frame = 1.0 / 30;
    for (const Clip& c : video->clips) {
        if (c.start == 0)
            continue;
        // The nearest beat. A cut 1.52 s after clickOffset gives 1.52 / 0.5 = 3.04, rounded to 3,
        // so the beat is at 1.5 s; the 0.02 s between them is within one frame, 0.033 s.
        const double beat = clickOffset + std::round((c.start - clickOffset) / 0.5) * 0.5;
        EXPECT_NEAR(c.start, beat, frame) << "cut at " << c.start;
    }
    // The edit the user had is parked, untouched.
    ASSERT_TRUE(project->otherSequences);
    EXPECT_EQ(project->otherSequences->size(), 1);
    EXPECT_EQ(project->otherSequences->first().tracks, before);
}

// A steady click over a pad whose tones pulse every 0.75 s: Beat Sync hears the clicks' 120 BPM and
// marks every click, not the pad's pulse, each on the frame boundary nearest to it.
TEST_F(AppAuto, BeatSyncMarksTheClicksOfASongOverAPulsingPad)
{
    // A pulse every 0.75 s is 80 a minute, so following the pad would give a tempo clearly
    // different from 120.
    const QString song = out(QStringLiteral("pad song.wav"));
    ASSERT_TRUE(writeMonoWav(song, withPad(clickTrack(120, 16, 22050), 22050, 1 / 0.75), 22050));
    ASSERT_NO_FATAL_FAILURE(start({QUrl::fromLocalFile(song)}));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Track& t : model().project().tracks)
                if (t.kind == TrackKind::audio && !t.clips.isEmpty())
                    return true;
            return false;
        },
        importWait))
        << model().status().toStdString();

    QAction* item = autoItem(QStringLiteral("Only add beat markers (no cuts)"));
    ASSERT_TRUE(item);
    item->trigger();
    // Waits for any tempo, so that a wrong one fails the next check with its text shown instead of
    // timing out here.
    ASSERT_TRUE(waitUntil([&] { return model().status().contains(QStringLiteral("BPM")); }, importWait))
        << model().status().toStdString();
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("120 BPM. "))) << model().status().toStdString();

    ASSERT_TRUE(model().project().markers);
    std::vector<double> beats;
    for (const Marker& m : *model().project().markers)
        if (m.name == QStringLiteral("Beat"))
            beats.push_back(m.t);
    // A lower bound, since an empty or sparse list could pass the loop below.
    ASSERT_GE(beats.size(), 28u);
    const std::int64_t fps = model().project().settings.fps;
    // Moving a marker to the nearest frame shifts it by at most half a frame, 0.0167 s at 30 fps;
    // the tolerances below add this to the detection error they allow.
    const double halfFrame = 0.5 / double(fps);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double click = clickOffset + std::round((beats[i] - clickOffset) / 0.5) * 0.5;
        EXPECT_TRUE(onFrameGrid(beats[i], fps)) << "marker at " << beats[i];
        EXPECT_NEAR(beats[i], click, 0.015 + halfFrame) << "marker at " << beats[i];
        // Two markers on one click, or a click left out, would each still lie near some click;
        // only the spacing shows it, as a gap near 0 or 1.0 s. Both ends may be shifted, hence two
        // half frames.
        if (i > 0) {
            EXPECT_NEAR(beats[i] - beats[i - 1], 0.5, 0.02 + 2 * halfFrame) << "after " << beats[i - 1];
        }
    }
}

} // namespace
} // namespace tx::test
