// What the composed program writes and how it reads, offscreen: a button's "&" shows as written,
// the docked mixer offers "Add a Tavrix effect" and its INSERTS caption reads at 4.5 to 1 or
// better on its strip in every look, switching the keyer or the mask says so on the status line,
// a long status line wraps within the viewer, and the speed ramp's hint lies below its graph.
#include "app_driver.h"

#include "model/speed_ramps.h"
#include "ui/inspector/audio_section.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/composite_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/speed_curve_editor.h"
#include "ui/inspector/speed_section.h"
#include "ui/kit/look_palette.h"
#include "ui/mixer/mixer_dock.h"
#include "ui/theme/settings_hub.h"
#include "ui/window/viewer_panel.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

namespace tx::test {

namespace {

class AppWordsAndInk : public AppDriver {
protected:
    void TearDown() override
    {
        SettingsHub::shared().setLookId(QStringLiteral("studio"));
        AppDriver::TearDown();
    }
    ClipAdjustments* adjustmentsShown()
    {
        InspectorView* inspector = app->view().compact()->inspector();
        EXPECT_TRUE(waitUntil([&] { return inspector->adjustments() != nullptr; }, 5000));
        return inspector->adjustments();
    }
};

TEST_F(AppWordsAndInk, TheMixerOffersATavrixEffectAndItsCaptionReadsInEveryLook)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    if (!timeline->mixerDock())
        timeline->setMixerDocked(true);
    auto* dock = qobject_cast<MixerDock*>(timeline->mixerDock());
    ASSERT_TRUE(dock && !dock->strips().isEmpty());
    QMenu* menu = dock->strips()[0]->inserts()->menu();
    emit menu->aboutToShow();
    QStringList sections;
    for (QAction* a : menu->actions())
        if (a->isSeparator() && !a->text().isEmpty())
            sections << a->text();
    EXPECT_TRUE(sections.contains(QStringLiteral("Add a Tavrix effect")))
        << sections.join(u'|').toStdString();

    QList<Look> looks = Look::builtIn();
    looks.append(Look::rainbow());
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name.toStdString());
        SettingsHub::shared().setLookId(look.id);
        QCoreApplication::sendPostedEvents();
        dock = qobject_cast<MixerDock*>(app->view().compact()->timeline()->mixerDock());
        ASSERT_TRUE(dock && !dock->strips().isEmpty());
        MiniInserts* button = dock->strips()[0]->inserts();
        ASSERT_TRUE(button->isVisible());
        // As the window draws it, over the strip, the dock and the timeline's panel.
        const QImage shot = app->window()
                                .grab(QRect(button->mapTo(&app->window(), QPoint(0, 0)), button->size()))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const QColor ground = shot.pixelColor(3, shot.height() / 2);
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                best = std::max(best, contrastRatio(shot.pixelColor(x, y), ground));
        EXPECT_GE(best, 4.5) << "INSERTS reads at " << best << " to 1 on " << ground.name().toStdString();
    }
}

TEST_F(AppWordsAndInk, TheKeyerAndTheMaskSayWhatTheySwitchedAndALongStatusWrapsInTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    const std::optional<Clip> solid = model().selectedClip();
    ASSERT_TRUE(solid);
    auto* composite
        = qobject_cast<CompositeSection*>(adjustmentsShown()->section(ClipAdjustments::Section::composite));
    ASSERT_TRUE(composite);
    const QString name = u'"' + solid->name + u'"';
    for (QCheckBox* box : {composite->keyer(), composite->mask(), composite->keyer(), composite->mask()}) {
        const bool on = !box->isChecked();
        box->click();
        const QString what = box == composite->keyer() ? QStringLiteral("Keyer") : QStringLiteral("Mask");
        EXPECT_EQ(model().status(),
            what + (on ? QStringLiteral(" on for ") : QStringLiteral(" off for ")) + name + u'.');
    }

    ViewerPanel* viewer = app->view().compact()->viewer();
    const QString advice = QStringLiteral(
        "Split Screen: 1 of 4 spots filled. To fill the rest, stack more clips on the tracks above at "
        "the playhead and run Collage again. Select a clip and use Transform (Position, Scale) to choose "
        "what shows in its spot.");
    model().setStatus(advice);
    QCoreApplication::sendPostedEvents();
    QLabel* line = viewer->statusLine();
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }, 2000));
    EXPECT_TRUE(viewer->rect().contains(QRect(line->mapTo(viewer, QPoint(0, 0)), line->size())));
    const QRect needed = QFontMetrics(line->font())
                             .boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, advice);
    EXPECT_GE(line->height(), needed.height()) << "the status line is cut";
}

TEST_F(AppWordsAndInk, TheUnlinkButtonShowsItsAmpersandAndTheRampHintLiesBelowItsGraph)
{
    Clip clip;
    ASSERT_NO_FATAL_FAILURE(startWithMovie(
        QStringLiteral("ramp.mp4"), QStringLiteral("testsrc2=size=320x180:rate=30:duration=4"), clip));
    (void)model().update(clip.id, [](Clip& c) { c.speedCurve = SpeedRamps::presets().front().points; });
    model().setSelection(Selection::clip(clip.id));
    // The speed section's ramp graph and its hint as the inspector shows them now (the section
    // rebuilds its controls as the clip changes, the media's picture and sound arriving).
    auto shownHint = [&]() -> QLabel* {
        ClipAdjustments* adjustments = app->view().compact()->inspector()->adjustments();
        auto* speed = adjustments
            ? qobject_cast<SpeedSection*>(adjustments->section(ClipAdjustments::Section::speed))
            : nullptr;
        SpeedCurveEditor* curve = speed ? speed->curve() : nullptr;
        return curve && curve->isVisible() ? curve->findChild<QLabel*>() : nullptr;
    };
    // Once the inspector's layouts have run.
    QString seen;
    EXPECT_TRUE(waitUntil(
        [&] {
            QLabel* hint = shownHint();
            if (!hint)
                return false;
            seen = QStringLiteral("%1 of %2 at %3")
                       .arg(hint->height())
                       .arg(hint->heightForWidth(hint->width()))
                       .arg(hint->geometry().top());
            return hint->height() > 0 && hint->height() >= hint->heightForWidth(hint->width())
                && hint->geometry().top() >= SpeedCurveEditor::graphHeight;
        },
        5000))
        << "the hint's lines are cut or climb into the graph: " << seen.toStdString();

    // Wherever the audio section shows its unlink button, and as the section is made.
    for (AudioSection* audio : app->window().findChildren<AudioSection*>()) {
        const QString text = audio->unlinkButton()->text();
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
    AudioSection made(model(), clip, Look::studio());
    EXPECT_TRUE(QKeySequence::mnemonic(made.unlinkButton()->text()).isEmpty());
}

} // namespace

} // namespace tx::test
