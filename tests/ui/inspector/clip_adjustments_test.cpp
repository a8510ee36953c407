/*
 * Checks the widget that gathers a clip's inspector sections into three groups and lays them out
 * in one, two or three columns. Two tests work on its static tables alone: which sections a clip
 * gets, and which arrangement a width gives. The others build the widget on a model, resize it or
 * edit the project, and look at which column holds a section and whether the section's widget is
 * still the same object. Layout checks need pending events delivered first, while project edits
 * are seen by the widget at once.
 */
#include "ui/inspector/clip_adjustments.h"

#include "inspector_fixture.h"
#include "ui/inspector/clip_section.h"

#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

using Section = ClipAdjustments::Section;
using Kind = Clip::ClipKind;

// Turns sections into their names, so the expected groups can be written as words and a failure
// prints them readably.
QStringList names(const QList<Section>& group)
{
    QStringList out;
    for (Section s : group)
        out.append(ClipAdjustments::name(s));
    return out;
}

TEST(ClipAdjustmentsTable, SectionsFollowTheClipKindAndTheTrackKind)
{
    // Speed and overlay belong to media clips; a title or colour clip has a section of its own
    // kind instead. On an audio track everything about the picture falls away, and so does the
    // transition, even when the clip carries one, as "media_on_audio" shows with its empty second
    // group.
    struct Case {
        const char* name;
        Kind kind;
        bool video;
        bool transition;
        QStringList first, second, third;
    } cases[] = {
        {"media_on_video", Kind::media, true, false, {"clip", "transform", "overlay", "speed"}, {"composite"},
            {"effects", "audio"}},
        {"media_on_video_with_transition", Kind::media, true, true, {"clip", "transform", "overlay", "speed"},
            {"composite", "transition"}, {"effects", "audio"}},
        {"title_on_video", Kind::title, true, false, {"clip", "title", "transform"}, {"composite"},
            {"effects", "audio"}},
        {"color_on_video", Kind::color, true, true, {"clip", "color", "transform"},
            {"composite", "transition"}, {"effects", "audio"}},
        {"media_on_audio", Kind::media, false, true, {"clip", "speed"}, {}, {"audio"}},
        {"title_on_audio", Kind::title, false, false, {"clip", "title"}, {}, {"audio"}},
        {"color_on_audio", Kind::color, false, false, {"clip", "color"}, {}, {"audio"}},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip(QStringLiteral("c"), 0, 2);
        clip.kind = c.kind;
        // A default instance is enough, because the section depends on a transition being there,
        // not on its contents.
        if (c.transition)
            clip.transitionIn = TransitionInstance {};
        const ClipAdjustments::Groups g = ClipAdjustments::sections(clip, c.video);
        EXPECT_EQ(names(g[0]), c.first) << c.name;
        EXPECT_EQ(names(g[1]), c.second) << c.name;
        EXPECT_EQ(names(g[2]), c.third) << c.name;
    }
}

TEST(ClipAdjustmentsTable, ArrangementByWidth)
{
    using A = ClipAdjustments::Arrangement;
    // The limits follow from columns 330 wide with gaps of 10: three need 3 * 330 + 2 * 10 = 1010
    // and two need 670. The exact width already counts, and anything less falls to the next
    // arrangement, down to one column at 0.
    const struct {
        double width;
        A arrangement;
    } cases[] = {{1400, A::threeColumns}, {1010, A::threeColumns}, {1009.9, A::twoColumns},
        {670, A::twoColumns}, {669.5, A::oneColumn}, {340, A::oneColumn}, {0, A::oneColumn}};
    for (const auto& c : cases)
        EXPECT_EQ(ClipAdjustments::arrangementFor(c.width), c.arrangement) << c.width;
}

class ClipAdjustmentsTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as load below works on the model it provides.
        InspectorFixture::SetUp();
        Project p = sample();
        Clip sound = makeClip(QStringLiteral("Music"), 0, 4);
        p.tracks[3].clips = {sound};
        load(p);
        // The ids are kept so that each test can fetch the clip in its current state.
        video = clips(2)[0].id;
        audio = sound.id;
    }

    // The default width of 340 gives one column. The clip must exist, since the optional is
    // dereferenced unchecked.
    std::unique_ptr<ClipAdjustments> make(const QUuid& id, int width = 340)
    {
        auto a = std::make_unique<ClipAdjustments>(*model, *model->clip(id), Look::studio(), fakeHosts());
        a->resize(width, 900);
        a->show();
        settle(*a);
        return a;
    }

    // Lays the widget out now instead of on the next pass of the event loop.
    static void settle(QWidget& w)
    {
        // Posted events go first, as resizing and showing may leave layout requests in the queue;
        // the layout is then activated so that positions and widths can be read straight away.
        QCoreApplication::sendPostedEvents();
        w.layout()->activate();
    }

    QUuid video;
    QUuid audio;
};

TEST_F(ClipAdjustmentsTest, AClipTheProjectNoLongerHoldsCountsAsOnAVideoTrack)
{
    EXPECT_TRUE(ClipAdjustments::onVideoTrack(*model, video));
    EXPECT_FALSE(ClipAdjustments::onVideoTrack(*model, audio));
    // An id that is on no track counts as video, so the full set of sections is the fallback.
    EXPECT_TRUE(ClipAdjustments::onVideoTrack(*model, QUuid::createUuid()));

    // Copied before the deletion, because the model cannot return the clip afterwards.
    const Clip gone = *model->clip(audio);
    (void)model->edit(
        QStringLiteral("Delete clip"), wholeDocument(), [](Project& p) { p.tracks[3].clips.clear(); });
    ClipAdjustments a(*model, gone, Look::studio(), fakeHosts());
    // On the audio track this group would be empty, so "composite" shows that the fallback was
    // used.
    EXPECT_EQ(names(a.groups()[1]), QStringList({"composite"}));
    EXPECT_EQ(a.clip().name, "Music") << "the copy it was given stays shown";
}

TEST_F(ClipAdjustmentsTest, ColumnsFollowTheWidthAndAnEmptyMiddleColumnKeepsItsWidth)
{
    auto a = make(audio, 1200);
    ASSERT_EQ(a->arrangement(), ClipAdjustments::Arrangement::threeColumns);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(a->column(i)->isVisible()) << i;
        // The audio clip leaves the middle group empty, yet its column keeps 330. Otherwise the
        // third column would slide to the left.
        EXPECT_EQ(a->column(i)->width(), 330) << i;
    }
    EXPECT_EQ(a->column(1)->x() - a->column(0)->x(), 340);
    EXPECT_EQ(a->column(2)->x() - a->column(1)->x(), 340);
    EXPECT_TRUE(a->column(0)->isAncestorOf(a->section(Section::speed)));
    EXPECT_TRUE(a->column(2)->isAncestorOf(a->section(Section::audio)));

    a->resize(800, 900);
    settle(*a);
    ASSERT_EQ(a->arrangement(), ClipAdjustments::Arrangement::twoColumns);
    EXPECT_FALSE(a->column(2)->isVisible());
    // With two columns the third group moves into the second column, so its sections change parent
    // rather than vanish with the hidden column.
    EXPECT_TRUE(a->column(1)->isAncestorOf(a->section(Section::audio)));
    EXPECT_EQ(a->column(1)->width(), 330);

    a->resize(500, 900);
    settle(*a);
    ASSERT_EQ(a->arrangement(), ClipAdjustments::Arrangement::oneColumn);
    EXPECT_EQ(a->column(0)->width(), 500) << "one column takes the host's width";
    QWidget* clip = a->section(Section::clip);
    QWidget* sound = a->section(Section::audio);
    EXPECT_TRUE(a->column(0)->isAncestorOf(sound));
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, so the
    // extra 1 leaves the true gap of 10. Speed ends the first group and the second is empty, which
    // makes audio the next section down.
    EXPECT_EQ(sound->y() - a->section(Section::speed)->geometry().bottom() - 1, 10);
    EXPECT_LT(clip->y(), sound->y());
}

TEST_F(ClipAdjustmentsTest, InAScrollAreaTheViewportWidthPicksTheArrangement)
{
    QScrollArea scroll;
    // The scroll area now sizes the widget to its viewport, so the arrangement depends on the
    // width that is really visible.
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* a = new ClipAdjustments(*model, *model->clip(video), Look::studio(), fakeHosts());
    // The scroll area takes ownership here, so the widget is not deleted by hand.
    scroll.setWidget(a);
    scroll.resize(1100, 400);
    scroll.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->arrangement(), ClipAdjustments::Arrangement::threeColumns);
    scroll.resize(700, 400);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->arrangement(), ClipAdjustments::Arrangement::twoColumns);
    scroll.resize(340, 400);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->arrangement(), ClipAdjustments::Arrangement::oneColumn);
    // A resizable scroll area does not shrink its widget below the minimum size hint. If the wider
    // columns still counted towards that minimum, the widget would stay wide and could not fall
    // back to one column.
    EXPECT_LE(a->width(), 340);
    scroll.resize(1100, 400);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(a->arrangement(), ClipAdjustments::Arrangement::threeColumns) << "and back";
}

TEST_F(ClipAdjustmentsTest, PublishesRefreshSectionsInPlaceAndRebuildOnlyWhenTheSetChanges)
{
    auto a = make(video);
    // The pointer is kept to compare object identity later: a rebuilt section would be another
    // object and would lose, for example, the focus in its text field.
    auto* clipSection = qobject_cast<ClipSection*>(a->section(Section::clip));
    ASSERT_NE(clipSection, nullptr);
    EXPECT_EQ(a->section(Section::transition), nullptr);

    (void)model->update(video, [](Clip& c) { c.name = QStringLiteral("Renamed"); });
    // Nothing is refreshed by hand and no events are run in between, so the widget must react to
    // the model within the update call itself.
    EXPECT_EQ(a->section(Section::clip), clipSection) << "an edit keeps the section's widgets";
    EXPECT_EQ(clipSection->nameField()->text(), "Renamed");

    // An incoming transition adds its section to the second group; the others stay as they were.
    (void)model->update(video, [](Clip& c) { c.transitionIn = TransitionInstance {}; });
    ASSERT_NE(a->section(Section::transition), nullptr);
    EXPECT_EQ(a->section(Section::clip), clipSection);
    EXPECT_EQ(names(a->groups()[1]), QStringList({"composite", "transition"}));

    // Takes back the last edit alone, the transition. Its section goes, and the clip section must
    // outlive this change of the set as well.
    model->undo();
    EXPECT_EQ(a->section(Section::transition), nullptr);
    EXPECT_EQ(a->section(Section::clip), clipSection);
}

} // namespace

} // namespace tx::test
