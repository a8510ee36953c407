// The clip's audio section: when it shows, what each row stores (nothing near the neutral point),
// the fade rows' range, the linked hint and the sound buttons.
#include "ui/inspector/audio_section.h"

#include "inspector_fixture.h"
#include "ui/inspector/audio_fx_list.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/kit/group2.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class AudioSectionTest : public InspectorFixture {
protected:
    // Drops the section while the fixture's model, which it was built on, still exists.
    void TearDown() override { section.reset(); }

    // Shows the section for a clip on track `track` (2 "Video 1", 3 "Audio 1") with media `m`.
    void show(Clip clip, const std::optional<MediaItem>& m = media(30), int track = 3)
    {
        Project p;
        // Without media the clip keeps whatever mediaID it came with and the project holds no item
        // for it, which is the missing media case.
        if (m) {
            p.media = {*m};
            clip.mediaID = m->id;
        }
        p.tracks[track].clips = {clip};
        load(p);
        id = clip.id;
        // A second call replaces the section and the project, so a test can loop over cases
        // without cleaning up in between.
        section = std::make_unique<AudioSection>(*model, clip, Look::studio());
        section->resize(340, 900);
        section->show();
    }
    // Looks the clip up again on each call, so checks see the stored state; the clip must still
    // exist, as the optional is not tested.
    Clip current() const { return *model->clip(id); }
    // Moves a row's slider to v as the user would and lets go.
    static void slide(SliderTrack* t, double v)
    {
        // Press and release fall on the same point, the pixel nearest to v. The value reached is
        // therefore only as fine as the slider's pixels, and callers compare with a tolerance.
        const QPointF at(t->xFor(v), t->height() / 2.0);
        sendMouse(t, QEvent::MouseButtonPress, at);
        sendMouse(t, QEvent::MouseButtonRelease, at);
    }
    // Asks whether the widget would show inside the section, whatever the state of the windows
    // around it.
    bool shown(QWidget* w) const { return w->isVisibleTo(section.get()); }

    QUuid id;
    std::unique_ptr<AudioSection> section;
};

TEST_F(AudioSectionTest, OnlyMediaClipsWithSoundHaveTheSection)
{
    // Every case sits on the video track, so only the kind of clip and its media decide. A title
    // or colour has no media at all, and the photo and the silent video have an item without
    // sound.
    struct Case {
        const char* what;
        Clip::ClipKind kind;
        std::optional<MediaItem> media;
        bool shows;
    };
    MediaItem silent = media(10, false);
    MediaItem photo = media(10, false, true);
    const Case cases[] = {
        {"a title", Clip::ClipKind::title, std::nullopt, false},
        {"a colour", Clip::ClipKind::color, std::nullopt, false},
        {"missing media", Clip::ClipKind::media, std::nullopt, false},
        {"a photo", Clip::ClipKind::media, photo, false},
        {"a silent video", Clip::ClipKind::media, silent, false},
        {"a clip with sound", Clip::ClipKind::media, media(10), true},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip(QStringLiteral("C"), 0, 5);
        clip.kind = c.kind;
        show(clip, c.media, 2);
        EXPECT_EQ(section->group()->isVisibleTo(section.get()), c.shows) << c.what;
        if (!c.shows) {
            // Hiding the group is not enough: the section must also ask for no height, or a gap
            // would remain in the inspector.
            EXPECT_EQ(section->sizeHint().height(), 0) << c.what << " takes no room";
        }
    }
}

TEST_F(AudioSectionTest, RowsStoreNothingNearTheirNeutralPoint)
{
    Clip clip = makeClip(QStringLiteral("Voice"), 0, 8);
    show(clip);
    // An empty optional stands for the neutral value, so a row left at or near zero stores
    // nothing. For gain the border lies between 0.04 and 0.05 dB; a pan of 0.009 or a fade of
    // 0.009 s is dropped too.
    struct Case {
        const char* what;
        ValueRow* row;
        double moved;
        std::optional<double> stored;
    };
    // The order counts: the last pan and the last fade-out value stay on the clip and are read
    // again after the loop.
    const Case cases[] = {
        {"gain 0.04 dB", section->gain(), 0.04, std::nullopt},
        {"gain -0.04 dB", section->gain(), -0.04, std::nullopt},
        {"gain -0.05 dB", section->gain(), -0.05, -0.05},
        {"pan 0.009", section->pan(), 0.009, std::nullopt},
        {"pan -0.5", section->pan(), -0.5, -0.5},
        {"fade 0.009 s", section->fadeIn(), 0.009, std::nullopt},
        {"fade 1.25 s", section->fadeOut(), 1.25, 1.25},
    };
    // Tells the rows apart by their pointers and returns the matching field of the clip. The last
    // line takes a row that is not fade-in to be fade-out, so a case for another row needs its own
    // branch.
    auto stored = [this](ValueRow* row) {
        const Clip c = current();
        if (row == section->gain())
            return c.gainDB;
        if (row == section->pan())
            return c.pan;
        return row == section->fadeIn() ? c.fadeIn : c.fadeOut;
    };
    for (const Case& c : cases) {
        // The setter is what a slider step calls; the knob cannot land on a hundredth of a dB.
        emit c.row->slider()->valueChanged(c.moved);
        const std::optional<double> got = stored(c.row);
        // Stops when one side is empty and the other is not, so both can be dereferenced below.
        ASSERT_EQ(got.has_value(), c.stored.has_value()) << c.what;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.stored) << c.what;
        }
    }
    // The section is handed the clip as it now stands, and the read-outs are then taken from the
    // stored values.
    section->refresh(current());
    EXPECT_EQ(section->pan()->readoutText(), QStringLiteral("-0.50"));
    EXPECT_EQ(section->fadeOut()->readoutText(), QStringLiteral("1.25 s"));
}

TEST_F(AudioSectionTest, FadeRowsReachHalfTheClipAtMostTenSeconds)
{
    // The limit is the smaller of half the duration and ten seconds: 30 s would give 15 and is cut
    // to 10, 4 s gives 2, and an empty clip gives 0.
    EXPECT_DOUBLE_EQ(AudioSection::fadeLimit(30), 10);
    EXPECT_DOUBLE_EQ(AudioSection::fadeLimit(4), 2);
    EXPECT_DOUBLE_EQ(AudioSection::fadeLimit(0), 0);

    // A 6 s fade on a clip trimmed to 8 s: the knob at the end, the text the stored value.
    Clip clip = makeClip(QStringLiteral("Voice"), 0, 8);
    clip.fadeIn = 6;
    clip.gainDB = 3;
    show(clip);
    // Half of 8 s. The stored fade of 6 s lies beyond that, so 6 and 4 share one knob position
    // while the text still says 6.
    EXPECT_DOUBLE_EQ(section->fadeIn()->slider()->hi(), 4);
    EXPECT_EQ(section->fadeIn()->readoutText(), QStringLiteral("6.00 s"));
    EXPECT_DOUBLE_EQ(section->fadeIn()->slider()->xFor(6), section->fadeIn()->slider()->xFor(4));
    EXPECT_EQ(section->gain()->readoutText(), QStringLiteral("+3.0 dB"));
    // Limiting the range must not write back to the project, or merely selecting a trimmed clip
    // would shorten its fade.
    EXPECT_EQ(current().fadeIn, std::optional<double>(6)) << "showing changes nothing";

    // A trim to 2 s narrows the range when the section shows the clip again.
    (void)model->update(id, [](Clip& c) { c.duration = 2; });
    section->refresh(current());
    EXPECT_DOUBLE_EQ(section->fadeIn()->slider()->hi(), 1);
}

TEST_F(AudioSectionTest, MuteVolumeAndEffectsWriteTheClip)
{
    // Starts at 2 and lasts 8, which the playhead checks below rely on.
    Clip clip = makeClip(QStringLiteral("Voice"), 2, 8);
    show(clip);
    EXPECT_EQ(section->effects()->list().size(), 0);
    EXPECT_FALSE(section->effects()->compact());

    section->mute()->click();
    EXPECT_TRUE(current().muted);
    section->refresh(current());
    EXPECT_TRUE(section->mute()->isChecked());

    // The volume keys at the clip-local playhead (before the clip: 0).
    playheadAt(5);
    section->refresh(current());
    // Playhead 5 minus clip start 2. With the playhead at 0 the difference would be -2, and it is
    // held at 0.
    EXPECT_DOUBLE_EQ(section->volume()->local(), 3);
    playheadAt(0);
    section->refresh(current());
    EXPECT_DOUBLE_EQ(section->volume()->local(), 0);
    slide(section->volume()->slider(), 1.5);
    // The tolerance allows for the pixel on which the press landed.
    EXPECT_NEAR(current().volume.value, 1.5, 0.02);

    const QList<QAction*> targets = section->normalizeMenu()->menu()->actions();
    ASSERT_EQ(targets.size(), 4);
    // The escape is the true minus sign, not a hyphen, so the text must match it exactly.
    EXPECT_EQ(targets[0]->text(), QStringLiteral("YouTube / Spotify (\u221214 LUFS)"));
    EXPECT_EQ(targets[3]->text(), QStringLiteral("Peak to \u22121 dB"));
}

TEST_F(AudioSectionTest, LinkedSoundShowsTheHintAndTheRightButtons)
{
    struct Case {
        const char* what;
        int track;
        bool linked;
        bool muted;
        bool hint;
        bool separate;
        bool unlink;
    };
    // The hint takes the place of the controls only for a video clip that is both linked and
    // muted. Separating is offered only on an unlinked video clip, and unlinking on any linked
    // clip, on either track.
    const Case cases[] = {
        {"video, unlinked", 2, false, false, false, true, false},
        {"video, linked, sounding", 2, true, false, false, false, true},
        {"video, linked, muted", 2, true, true, true, false, true},
        {"audio, linked", 3, true, false, false, false, true},
        {"audio, unlinked", 3, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip(QStringLiteral("Clip"), 0, 5);
        // A fresh id with no partner clip will do, because the section goes by whether a link id
        // is set.
        if (c.linked)
            clip.linkID = QUuid::createUuid();
        clip.muted = c.muted;
        show(clip, media(10), c.track);
        EXPECT_EQ(shown(section->hint()), c.hint) << c.what;
        EXPECT_EQ(shown(section->controls()), !c.hint) << c.what;
        EXPECT_EQ(shown(section->separateButton()), c.separate) << c.what;
        EXPECT_EQ(shown(section->unlinkButton()), c.unlink) << c.what;
    }
}

TEST_F(AudioSectionTest, SeparatingTheSoundReplacesTheControlsByTheHint)
{
    // Goes on track 2, since an audio clip is not offered the separate button.
    show(makeClip(QStringLiteral("Interview"), 0, 5), media(10), 2);
    ASSERT_TRUE(shown(section->separateButton()));
    section->separateButton()->click();
    const Clip now = current();
    // The model's status text is printed on failure, as it may say why the separation did not
    // happen.
    ASSERT_TRUE(now.linkID.has_value()) << model->status().toStdString();
    section->refresh(now);
    // By the table of the test above, a hint here means that separating has both linked the video
    // clip and muted it.
    EXPECT_TRUE(shown(section->hint()));
    EXPECT_EQ(section->hint()->text(), AudioSection::linkedHint);
    EXPECT_TRUE(shown(section->unlinkButton()));
    section->unlinkButton()->click();
    EXPECT_FALSE(current().linkID.has_value());
}

} // namespace

} // namespace tx::test
