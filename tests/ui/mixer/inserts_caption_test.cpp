// The docked mixer's insert button: its menu's sections read as written, and its caption reads on
// its dark ground at 4.5 to 1 or better in every look, as computed and as drawn.
#include "ui/mixer/mixer_dock.h"

#include "support/editor_fixture.h"
#include "ui/kit/look_palette.h"
#include "ui/theme/look.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// Keeps one dock at a time: make() replaces the previous one, so pointers to its strips and
// buttons do not outlive the call.
class InsertsCaption : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        load(Project());
    }
    // The dock is built on the model, so it is released while the fixture still holds that model.
    void TearDown() override { dock.reset(); }
    void make(const Look& look)
    {
        dock = std::make_unique<MixerDock>(
            *model, look, [] {}, [] {});
        dock->resize(900, MixerDock::dockHeight);
        dock->show();
        // Delivers the events queued by resizing and showing, so that pending layout work is done
        // before anything is measured or grabbed.
        QCoreApplication::sendPostedEvents();
    }
    std::unique_ptr<MixerDock> dock;
};

TEST_F(InsertsCaption, TheMenuOffersATavrixEffectInPlainWords)
{
    make(Look::studio());
    ASSERT_FALSE(dock->strips().isEmpty());
    QMenu* menu = dock->strips()[0]->inserts()->menu();
    // The menu is filled when it is about to open; sending the signal by hand fills it without
    // putting it on screen.
    emit menu->aboutToShow();
    QStringList sections;
    for (QAction* a : menu->actions())
        if (a->isSeparator() && !a->text().isEmpty())
            sections << a->text();
    EXPECT_TRUE(sections.contains(QStringLiteral("Add a Tavrix effect")))
        << sections.join(u'|').toStdString();
    EXPECT_FALSE(sections.contains(QStringLiteral("Add an Tavrix effect")));
}

TEST_F(InsertsCaption, TheCaptionReadsOnItsGroundInEveryLook)
{
    QList<Look> looks = Look::builtIn();
    looks.append(Look::rainbow());
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name.toStdString());
        // Both ink colours are checked by calculation, since the grab below shows only the strip
        // of a default project.
        for (const bool effects : {false, true})
            EXPECT_GE(contrastRatio(MiniInserts::ink(look, effects), MiniInserts::ground(look)), 4.5)
                << effects;
        // As drawn: the caption's strongest pixel against the button's ground.
        make(look);
        MiniInserts* button = dock->strips()[0]->inserts();
        // Grabbed from the dock rather than from the button, so whatever shows behind the button
        // is in the picture too.
        const QImage shot = dock->grab(QRect(button->mapTo(dock.get(), QPoint(0, 0)), button->size()))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        // Two pixels in from the left edge at half the height, a spot taken to be bare ground
        // beside the caption.
        const QColor ground = shot.pixelColor(2, shot.height() / 2);
        // 1 is the lowest ratio there is, that of a colour against itself. The search takes the
        // highest because smoothed glyph edges are mixed with the ground and would read as weaker
        // than the ink.
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                best = std::max(best, contrastRatio(shot.pixelColor(x, y), ground));
        EXPECT_GE(best, 4.5) << "the caption reads at " << best << " to 1 on " << ground.name().toStdString();
    }
}

} // namespace

} // namespace tx::test
