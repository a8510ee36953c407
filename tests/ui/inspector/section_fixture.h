// One clip on "Video 1" in the adjustments of a 340-point inspector, with the fake hosts, and the
// user's presses and slider moves on it.
#pragma once

#include "editor/dialog_fakes.h"
#include "inspector_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <memory>

namespace tx::test {

class SectionFixture : public InspectorFixture {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        InspectorFixture::SetUp();
    }
    void TearDown() override { adjustments.reset(); }

    // Loads the clip on "Video 1" and shows its adjustments.
    void show(const Clip& clip)
    {
        Project p;
        p.tracks[2].clips = {clip};
        load(p);
        id = clip.id;
        adjustments = std::make_unique<ClipAdjustments>(*model, clip, Look::studio(), fakeHosts());
        adjustments->resize(340, 1600);
        adjustments->show();
        QCoreApplication::sendPostedEvents();
    }
    template <class S> S* section(ClipAdjustments::Section which) const
    {
        return qobject_cast<S*>(adjustments->section(which));
    }
    Clip current() const { return *model->clip(id); }

    static void press(QAbstractButton* b)
    {
        tx::test::click(b, QPointF(b->width() / 2.0, b->height() / 2.0));
    }
    // A click on a check box's box (its row may be far wider than its text).
    static void press(QCheckBox* b) { tx::test::click(b, QPointF(8, b->height() / 2.0)); }
    // A click on the track where it shows v (clamped to the track).
    static void slide(SliderTrack* t, double v)
    {
        const QPointF at(t->xFor(v), t->height() / 2.0);
        sendMouse(t, QEvent::MouseButtonPress, at);
        sendMouse(t, QEvent::MouseButtonRelease, at);
    }

    FakeDialogs dialogs;
    QUuid id;
    std::unique_ptr<ClipAdjustments> adjustments;
};

} // namespace tx::test
