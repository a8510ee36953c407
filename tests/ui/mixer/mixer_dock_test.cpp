// The docked mixer: its channel strips follow the mixer window's channel list and bindings, the
// insert menu lists, bypasses, moves and removes a track's effects, and the header's Pop Out and
// hide buttons call their owner.
#include "ui/mixer/mixer_dock.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "support/editor_fixture.h"
#include "ui/kit/knob.h"
#include "ui/kit/label2.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/toggle_key.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/look.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// The action of a menu (searched in its submenus too) with that text; null when there is none.
QAction* find(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* inner = find(a->menu(), text))
                return inner;
    }
    return nullptr;
}

class Dock : public EditOps {
protected:
    void make(const Project& p)
    {
        load(p);
        dock = std::make_unique<MixerDock>(
            *model, Look::studio(), [this] { ++popOuts; }, [this] { ++hides; });
        dock->resize(900, MixerDock::dockHeight);
    }
    void TearDown() override { dock.reset(); }
    // The insert menu of the first strip as it is built when opened.
    QMenu* insertMenu()
    {
        QMenu* menu = dock->strips()[0]->inserts()->menu();
        emit menu->aboutToShow();
        return menu;
    }

    std::unique_ptr<MixerDock> dock;
    int popOuts = 0, hides = 0;
};

TEST_F(Dock, AProjectWithoutChannelsShowsTheHeaderAndTheMasterOnly)
{
    Project p;
    p.tracks.clear();
    make(p);
    EXPECT_EQ(dock->header()->text(), QStringLiteral("Mixer · 0 channels"));
    EXPECT_TRUE(dock->strips().isEmpty());
    EXPECT_NE(dock->master(), nullptr);
    EXPECT_EQ(dock->height(), 198);
    dock->popOutButton()->click();
    dock->hideButton()->click();
    EXPECT_EQ(popOuts, 1);
    EXPECT_EQ(hides, 1);
}

// The dock never gives way below its full height: a strip cut short loses its fader and meter, so
// at its least height every strip's pan knob, fader and meter show whole.
TEST_F(Dock, KeepsItsStripsWholeAtItsLeastHeight)
{
    make(Project {});
    EXPECT_EQ(dock->sizeHint().height(), MixerDock::dockHeight);
    EXPECT_EQ(dock->maximumHeight(), MixerDock::dockHeight);
    EXPECT_EQ(dock->minimumHeight(), MixerDock::dockHeight);
    dock->resize(900, dock->minimumHeight());
    dock->show();
    ASSERT_FALSE(dock->strips().isEmpty());
    for (MiniChannelStrip* strip : dock->strips()) {
        SCOPED_TRACE(strip->accessibleName().toStdString());
        for (QWidget* part : std::initializer_list<QWidget*> {strip->pan(), strip->fader(), strip->meter()}) {
            const QRect seen = part->visibleRegion().boundingRect();
            EXPECT_EQ(seen.height(), part->height())
                << "cut to " << seen.height() << " of " << part->height();
        }
    }
    EXPECT_TRUE(dock->popOutButton()->isVisible());
}

// Effect and category names made from data show their ampersands in the insert menu.
TEST_F(Dock, InsertMenuTitlesFromDataShowTheirAmpersands)
{
    Project p;
    AudioFX fx = makeAudioFX(AudioFXKind::eq, {});
    fx.kind = AudioFXKind::harmonvale;
    fx.harmonvale = QStringLiteral("Bass&Air"); // a code read from a project, in no catalogue
    p.tracks[3].audioFX = QList<AudioFX> {fx};
    make(p);
    QMenu* menu = insertMenu();
    QStringList shown;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator() && a->text().isEmpty())
                continue;
            // Every "&" is doubled: the text Qt shows without mnemonics is the title itself.
            EXPECT_FALSE(
                QString(a->text()).replace(QStringLiteral("&&"), QString()).contains(QLatin1Char('&')))
                << a->text().toStdString();
            shown << a->iconText();
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(menu);
    EXPECT_TRUE(shown.contains(QStringLiteral("Missing effect (Bass&Air)")))
        << shown.join(", ").toStdString();
    EXPECT_TRUE(std::any_of(
        shown.cbegin(), shown.cend(), [](const QString& s) { return s.contains(QLatin1Char('&')); }));
}

TEST_F(Dock, StripsWriteTheTrackAndSnapAsTheWindowsDo)
{
    make(Project {}); // two audio tracks
    ASSERT_EQ(dock->strips().size(), 2);
    EXPECT_EQ(dock->header()->text(), QStringLiteral("Mixer · 2 channels"));
    MiniChannelStrip* strip = dock->strips()[0];
    const QUuid id = project().tracks[3].id;
    ASSERT_EQ(strip->trackID(), id);
    EXPECT_EQ(strip->accessibleName(), project().tracks[3].name + QStringLiteral(" channel"));

    emit strip->pan()->valueChanged(-0.019);
    EXPECT_FALSE(project().tracks[3].pan.has_value());
    EXPECT_EQ(strip->pan()->label(), QStringLiteral("PAN +0"));
    emit strip->pan()->valueChanged(-0.35);
    EXPECT_EQ(project().tracks[3].pan, std::optional<double>(-0.35));
    EXPECT_EQ(strip->pan()->label(), QStringLiteral("PAN -35"));

    emit strip->fader()->valueChanged(0);
    EXPECT_EQ(strip->level()->text(), QStringLiteral("-80.0 dB"));
    strip->mute()->click();
    EXPECT_TRUE(project().tracks[3].muted);
    EXPECT_TRUE(strip->mute()->on());
    EXPECT_EQ(strip->mute()->toolTip(), QStringLiteral("Mute ") + project().tracks[3].name);
    strip->solo()->click();
    EXPECT_TRUE(project().tracks[3].solo);
    EXPECT_EQ(dock->strips()[0], strip) << "a strip lives on while its channel does";

    emit dock->master()->fader()->valueChanged(1.008);
    EXPECT_FALSE(project().masterVolume.has_value());
    EXPECT_EQ(dock->master()->level()->text(), QStringLiteral("+0.0 dB"));
    emit dock->master()->fader()->valueChanged(1.02);
    EXPECT_EQ(project().masterVolume, std::optional<double>(1.02));
}

TEST_F(Dock, TheInsertMenuListsBypassesMovesAndRemovesEffects)
{
    make(Project {});
    const QUuid track = project().tracks[3].id;
    MiniInserts* inserts = dock->strips()[0]->inserts();
    EXPECT_EQ(
        MiniInserts::caption(project().tracks[3], audioEffects(*model).catalog()), QStringLiteral("INSERTS"));
    EXPECT_EQ(find(insertMenu(), QStringLiteral("Open Controls…")), nullptr) << "no inserts section";

    QAction* reverb = find(insertMenu(), QStringLiteral("Reverb"));
    ASSERT_NE(reverb, nullptr);
    reverb->trigger();
    addAudioFX(*model, AudioFXKind::eq, {}, track);
    const QList<AudioFX> chain = *project().tracks[3].audioFX;
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0].kind, AudioFXKind::reverb);
    EXPECT_EQ(chain[0].params, defaults(chain[0], audioEffects(*model).catalog()));
    EXPECT_EQ(MiniInserts::caption(project().tracks[3], audioEffects(*model).catalog()),
        QStringLiteral("Reverb · EQ (8-band)"));
    EXPECT_TRUE(inserts->text().startsWith(QStringLiteral("Reverb · "))) << "cut at its end when too long";
    EXPECT_EQ(inserts->toolTip(),
        QStringLiteral("Insert effects on ") + project().tracks[3].name
            + QStringLiteral(", top to bottom: Reverb, EQ (8-band)"));

    // Move Up on the first effect changes nothing; Bypass, then Turn On.
    QMenu* menu = insertMenu();
    QAction* first = find(menu, QStringLiteral("Reverb"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->menu(), nullptr);
    find(first->menu(), QStringLiteral("Move Up"))->trigger();
    EXPECT_EQ(project().tracks[3].audioFX->first().id, chain[0].id);
    find(first->menu(), QStringLiteral("Bypass"))->trigger();
    EXPECT_FALSE(project().tracks[3].audioFX->first().enabled);
    menu = insertMenu();
    QAction* bypassed = find(menu, QStringLiteral("Reverb (bypassed)"));
    ASSERT_NE(bypassed, nullptr);
    find(bypassed->menu(), QStringLiteral("Turn On"))->trigger();
    EXPECT_TRUE(project().tracks[3].audioFX->first().enabled);
    menu = insertMenu();
    find(find(menu, QStringLiteral("EQ (8-band)"))->menu(), QStringLiteral("Move Down"))->trigger();
    EXPECT_EQ(project().tracks[3].audioFX->last().id, chain[1].id) << "the last cannot go lower";
    menu = insertMenu();
    find(find(menu, QStringLiteral("Reverb"))->menu(), QStringLiteral("Remove"))->trigger();
    ASSERT_EQ(project().tracks[3].audioFX->size(), 1);
    EXPECT_EQ(MiniInserts::caption(project().tracks[3], audioEffects(*model).catalog()),
        QStringLiteral("EQ (8-band)"));
}

} // namespace

} // namespace tx::test
