/*
 * Drives the captions sheet and the captions menu with a fake recogniser and fake sounds, so no
 * speech runtime is needed. A test puts clips into a project, starts it, opens the sheet and waits
 * for its languages, then presses keys or buttons. A job works in the background and its outcome
 * arrives through the scheduler, so a test joins the jobs and then runs the pending work before it
 * looks at captions or the final status. The sheet reports closing through a callback, which the
 * fixture counts.
 */
#include "editor/dialog_fakes.h"
#include "platform/sys/defaults.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/fake_recognizer.h"
#include "ui/captions/caption_style_tile.h"
#include "ui/captions/captions_sheet.h"
#include "ui/captions/captions_voice_menu_items.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

// The jobs get the recogniser, the defaults and the clock by address, and the sheet gets the jobs
// by reference. The members are declared in that order so that whatever is used outlives its user.
class CaptionsUiTest : public DialogFixture {
protected:
    void SetUp() override
    {
        CaptionJobs::Services s;
        s.recognizer = &recognizer;
        s.defaults = &defaults;
        s.clock = &clock;
        s.read = sounds.reader();
        s.temporaryRoot = dir->path();
        jobs = std::make_unique<CaptionJobs>(s);
    }
    void TearDown() override
    {
        // The sheet was built on the jobs, so it has to go before them.
        sheet.reset();
        jobs.reset();
    }

    // Adds a media item and a two-second clip of it to p, and returns a copy of the clip so the
    // test can use its id. It changes only p, so it must be called before start(p). A clip named
    // "A" gets the file /media/A.wav.
    Clip addClip(Project& p, int track, const QString& name, double start, bool sound = true)
    {
        MediaItem item;
        item.name = name;
        item.url = QUrl::fromLocalFile(QStringLiteral("/media/") + name + QStringLiteral(".wav"));
        item.hasAudio = sound;
        p.media.append(item);
        // The tone is registered even when sound is false, so a silent clip is silent by its
        // hasAudio flag and not for want of audio data.
        sounds.files[item.url.toLocalFile()] = tone(2);
        Clip c = makeClip(name, start, 2, item.id);
        p.tracks[track].clips.append(c);
        return c;
    }

    // Replaces an earlier sheet with a new one. Tests call it again after changing the selection
    // or the stored language, to see what a newly opened sheet makes of them.
    void openSheet()
    {
        sheet = std::make_unique<CaptionsSheet>(
            *model, *jobs, defaults, [this] { return Transcriber::languages(recognizer); },
            [this] { ++closes; }, Look::studio());
        // The languages arrive after the constructor has returned, so the helper waits up to five
        // seconds. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return sheet->languagesLoaded(); }, 5000));
    }

    QStringList scopeIDs() const
    {
        QStringList ids;
        for (const CaptionsSheet::Scope& s : sheet->scopes())
            ids.append(s.id);
        return ids;
    }

    Defaults defaults;
    FakeRecognizer recognizer;
    FakeSounds sounds;
    std::unique_ptr<CaptionJobs> jobs;
    std::unique_ptr<CaptionsSheet> sheet;
    int closes = 0;
};

TEST_F(CaptionsUiTest, MenuBlockFollowsTheJob)
{
    Project p;
    const Clip a = addClip(p, 2, "A", 0);
    start(p);
    std::optional<CaptionsVoiceSheet> shown;
    // Builds the menu anew on each call, because its entries depend on whether a job is running at
    // that moment. The Voice entry passed in comes back last, after a separator.
    auto items = [&] {
        return CaptionsVoiceMenuItems::items(*model, *jobs, defaults,
            [&](CaptionsVoiceSheet which) { shown = which; }, {MenuItem::entry("Voice", {})});
    };
    QList<MenuItem> list = items();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].title, QString::fromUtf8("Auto Captions…"));
    EXPECT_EQ(list[1].title, QStringLiteral("Captions"));
    EXPECT_TRUE(list[2].separator);
    EXPECT_EQ(list[3].title, QStringLiteral("Voice"));
    // A reference into list, so it must not be used once list is assigned again below.
    const QList<MenuItem>& sub = list[1].submenu;
    ASSERT_EQ(sub.size(), 5);
    EXPECT_EQ(sub[0].title, QStringLiteral("Restyle All Captions"));
    ASSERT_EQ(sub[0].submenu.size(), 10);
    EXPECT_EQ(sub[0].submenu[3].title, QStringLiteral("TikTok Pop"));
    EXPECT_EQ(sub[1].title, QStringLiteral("Remove Word Highlight"));
    EXPECT_TRUE(sub[2].separator);
    EXPECT_EQ(sub[3].title, QString::fromUtf8("Export Captions as Subtitles (.srt)…"));
    EXPECT_EQ(sub[4].title, QString::fromUtf8("Import Subtitles (.srt)…"));
    list[0].action();
    EXPECT_EQ(shown, CaptionsVoiceSheet::captions);
    // With no captions in the project, restyling changes nothing and leaves only a status.
    sub[0].submenu[0].action();
    EXPECT_EQ(
        model->status(), QStringLiteral("There are no captions yet. Make some with Auto Captions first."));

    // The fake keeps working until it is cancelled, so the job is certain to be running when the
    // menu is built again. It also means that join below returns only if the Stop entry really
    // cancels.
    recognizer.during = [](const std::atomic<bool>& cancelled) {
        while (!cancelled.load())
            std::this_thread::yield();
    };
    (void)CaptionCommands::autoCaptions(
        *model, *jobs, {a.id}, "en-US", Captions::style("clean"), Captions::Mode::lines);
    list = items();
    EXPECT_EQ(list[0].title, QString::fromUtf8("■ Stop Making Captions"));
    // The same first entry now stops the job instead of opening the sheet.
    list[0].action();
    // Joining only ends the work; the stopped status is there once the scheduler has run what was
    // left to do.
    jobs->join();
    scheduler.runPending();
    EXPECT_EQ(model->status(), CaptionCommands::stopped);
    EXPECT_EQ(items()[0].title, QString::fromUtf8("Auto Captions…"));
}

TEST_F(CaptionsUiTest, ScopesListTheSelectedClipEveryClipAndEachTrack)
{
    Project p;
    const Clip a = addClip(p, 2, "A", 0);
    addClip(p, 1, "B", 3);
    const Clip silent = addClip(p, 0, "Quiet", 6, false);
    start(p);
    openSheet();
    // One scope for every clip and one for each of the two tracks with sound. The track that holds
    // just the silent clip gets none, and the count in the first label leaves that clip out too.
    EXPECT_EQ(scopeIDs().size(), 3);
    EXPECT_EQ(sheet->scopes()[0].label, QStringLiteral("Every clip with sound (2)"));
    EXPECT_EQ(sheet->scopes()[1].label, QStringLiteral("Everything on Video 2 (1)"));
    EXPECT_EQ(sheet->scopeBox()->currentData().toString(), QStringLiteral("all"));

    // Selecting a clip without sound adds no scope for it, so the list still begins with every
    // clip.
    model->setSelection(Selection::clip(silent.id));
    openSheet();
    EXPECT_EQ(scopeIDs().front(), QStringLiteral("all"));
    // A selected clip with sound comes first and is also the one chosen at the start.
    model->setSelection(Selection::clip(a.id));
    openSheet();
    EXPECT_EQ(sheet->scopes().front().label, QStringLiteral("The selected clip (A)"));
    EXPECT_EQ(sheet->scopeBox()->currentData().toString(), QStringLiteral("selected"));
}

TEST_F(CaptionsUiTest, LanguageIsChosenOnceAndALookSuggestsItsMode)
{
    start(Project {});
    openSheet();
    // Opening the sheet is enough to store a language; nothing was stored before and nothing has
    // been pressed.
    EXPECT_EQ(defaults.string(CaptionsSheet::languageKey), QStringLiteral("en-US"));
    EXPECT_EQ(sheet->scopes().size(), 1);
    EXPECT_EQ(sheet->scopes()[0].label, QStringLiteral("Every clip with sound (0)"));
    // The first look is chosen at the start, and its mode is lines. Clicking the fourth tile moves
    // the mode to karaoke, which shows that the box follows the look.
    EXPECT_EQ(sheet->modeBox()->currentData().toString(), QStringLiteral("lines"));
    ASSERT_EQ(sheet->tiles().size(), 10);
    EXPECT_TRUE(sheet->tiles()[0]->selected());
    QTest::mouseClick(sheet->tiles()[3], Qt::LeftButton); // TikTok Pop
    EXPECT_EQ(sheet->styleID(), QStringLiteral("tiktok"));
    EXPECT_EQ(sheet->modeBox()->currentData().toString(), QStringLiteral("karaoke"));
    EXPECT_FALSE(sheet->tiles()[0]->selected());
    EXPECT_FALSE(defaults.contains("tx.captionStyle")); // stored only when captions are made
    EXPECT_FALSE(sheet->tiles()[3]->grab().isNull());

    // A stored language that is still offered stays.
    recognizer.locales = {"de-DE", "en-US"};
    defaults.setString(CaptionsSheet::languageKey, "de-DE");
    openSheet();
    EXPECT_EQ(defaults.string(CaptionsSheet::languageKey), QStringLiteral("de-DE"));
}

TEST_F(CaptionsUiTest, ALanguageNotOnThisComputerDisablesMakeCaptions)
{
    start(Project {});
    recognizer.locales = {"fr-FR"};
    // The only language on offer is one that needs a download, so the sheet has nothing usable to
    // fall back on.
    recognizer.needsDownload = {"fr-FR"};
    openSheet();
    EXPECT_FALSE(sheet->makeButton()->isEnabled());
    EXPECT_TRUE(
        sheet->note()->text().startsWith(QStringLiteral("French (France) isn't on this computer yet.")));
    EXPECT_TRUE(sheet->languageBox()->itemText(0).endsWith(QString::fromUtf8(" · needs download")));
    // Return must respect the disabled button, while Escape still closes the sheet.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(jobs->running());
}

// English whose speech runtime is not installed (or is damaged): not offered for making captions,
// and the footer gives the recogniser's account of what is missing and how to install it, before
// anything starts.
TEST_F(CaptionsUiTest, EnglishWithoutItsRuntimeIsNotOfferedAndTheFooterSaysWhy)
{
    Project p;
    // The clip has sound, so there is something to caption and only the language can be what
    // disables the button.
    addClip(p, 2, "A", 0);
    start(p);
    const QString missing = QStringLiteral(
        "The English speech recognizer is incomplete: \u201Clibonnxruntime.so\u201D is missing in "
        "\u201C/opt/tavrix/lib/tavrix-speech\u201D. Run scripts/install-deps, then build (or install) Tavrix "
        "again.");
    recognizer.needsDownload = {"en-US"};
    recognizer.reasons = {{"en-US", missing}};
    openSheet();
    // The language stays listed and chosen, so the footer can explain it.
    EXPECT_EQ(sheet->languageBox()->currentData().toString(), QStringLiteral("en-US"));
    EXPECT_FALSE(sheet->makeButton()->isEnabled());
    // The recogniser's own reason is shown word for word, in place of the general note that a
    // language isn't on this computer yet.
    EXPECT_EQ(sheet->note()->text(), missing);
    // Both ways of starting are tried, since the key press doesn't go through the button.
    QTest::mouseClick(sheet->makeButton(), Qt::LeftButton);
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(jobs->running());
    EXPECT_TRUE(recognizer.calls.empty());
    // Refused the same way when the job is asked for without the sheet.
    (void)CaptionCommands::autoCaptions(*model, *jobs, {model->project().tracks[2].clips[0].id}, "en-US",
        Captions::style("clean"), Captions::Mode::lines);
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().second, missing);
    EXPECT_FALSE(jobs->running());
}

TEST_F(CaptionsUiTest, MakeCaptionsStartsTheJobForTheChosenScopeAndCloses)
{
    Project p;
    addClip(p, 2, "A", 0);
    start(p);
    openSheet();
    // The reply is queued before the click, because the job may ask for it as soon as it starts.
    // This one phrase becomes the single caption counted below.
    recognizer.replies.push_back({{{"hello there", 0.5, 0.8}}, std::nullopt});
    QTest::mouseClick(sheet->makeButton(), Qt::LeftButton);
    // The sheet closes once the job has started and doesn't wait for the captions.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(jobs->running());
    jobs->join();
    scheduler.runPending();
    EXPECT_EQ(Captions::allCaptions(model->project()).size(), 1);
    // The look is remembered now that captions were made; merely clicking a tile stores nothing.
    EXPECT_EQ(defaults.string("tx.captionStyle"), QStringLiteral("clean"));
}

// Return pressed while the recogniser's languages are still being read (the speech runtime's
// files checked on a first start take a moment) is not lost: the captions start once the
// languages come, when the language shown can make them, and the sheet stays open when it cannot.
TEST_F(CaptionsUiTest, ReturnBeforeTheLanguagesArriveStartsTheCaptionsOnceTheyDo)
{
    for (const bool onDevice : {true, false}) {
        SCOPED_TRACE(onDevice ? "English on this computer" : "English not installed");
        Project p;
        addClip(p, 2, "A", 0);
        start(p);
        // Set in both rounds, because the recogniser is shared and would otherwise keep the value
        // of the round before.
        recognizer.needsDownload = onDevice ? QStringList {} : QStringList {QStringLiteral("en-US")};
        recognizer.replies.push_back({{{"hello there", 0.5, 0.8}}, std::nullopt});
        closes = 0;
        std::promise<void> release;
        // A shared future can be copied into the callback below, which a plain future can't.
        std::shared_future<void> released = release.get_future().share();
        // Built by hand instead of with openSheet, which would wait for languages that are still
        // held back here.
        sheet = std::make_unique<CaptionsSheet>(
            *model, *jobs, defaults,
            [this, released] {
                // Holds the language reading until the test lets go. This works only because the
                // sheet calls it off the test's own thread; otherwise the constructor would never
                // return.
                released.wait();
                return Transcriber::languages(recognizer);
            },
            [this] { ++closes; }, Look::studio());
        // The key arrives while the languages are held back, so at first nothing closes and
        // nothing starts.
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        EXPECT_EQ(closes, 0);
        EXPECT_FALSE(jobs->running());
        release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([this] { return sheet->languagesLoaded(); }, 5000));
        // Return isn't pressed again: the early press alone closes the sheet and starts the job
        // when English is usable, and does neither when it isn't.
        EXPECT_EQ(closes, onDevice ? 1 : 0);
        EXPECT_EQ(jobs->running(), onDevice);
        jobs->join();
        scheduler.runPending();
        EXPECT_EQ(Captions::allCaptions(model->project()).size(), onDevice ? 1 : 0);
        sheet.reset();
        // The round without English never uses its reply, so the queue is emptied and no reply is
        // carried over.
        recognizer.replies.clear();
    }
}

} // namespace
} // namespace tx::test
