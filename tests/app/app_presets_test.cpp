// The preset library in the composed program: the menu bar's "Effects" menu and the top bar's
// "EFFECTS" pull-down list the recents, favourites, user presets and every category of the
// library; choosing a look puts its layers on the selected clip as one undo step and the viewer's
// picture changes; with no clip selected the user is told to select one. Run offscreen: menus are
// reached through their actions, as a click on them would.
#include "app_driver.h"

#include "platform/media/player.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "presets/user_presets.h"
#include "ui/kit/label2.h"
#include "ui/timeline/menu_builder.h"
#include "ui/window/effects_menu.h"
#include "ui/window/favorites.h"
#include "ui/window/top_bar.h"

#include <QToolButton>

namespace tx::test {

namespace {

constexpr QRgb presetOrange = qRgb(0xE0, 0x80, 0x20);

QString shown(const QString& title)
{
    return menuText(title);
}

// The actions of a menu after it has been opened (built afresh as it opens).
QList<QAction*> opened(QMenu* menu)
{
    emit menu->aboutToShow();
    return menu->actions();
}

QStringList titles(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

QAction* titled(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions)
        if (a->text() == title)
            return a;
    return nullptr;
}

class AppPresets : public AppDriver {
protected:
    // The lists live in the process-wide defaults: each test starts without them.
    void SetUp() override
    {
        AppDriver::SetUp();
        Defaults::standard().remove(Favorites::recentKey);
        Defaults::standard().remove(Favorites::favoritesKey);
    }
    void TearDown() override
    {
        Defaults::standard().remove(Favorites::recentKey);
        Defaults::standard().remove(Favorites::favoritesKey);
        AppDriver::TearDown();
    }

    QMenu* effectsMenu() const
    {
        QAction* top = menuItem({QStringLiteral("Effects")});
        return top ? top->menu() : nullptr;
    }

    // Imports an orange movie, selects its clip with a click and waits for the viewer to show it.
    Clip selectedOrangeClip()
    {
        const QString movie = out(QStringLiteral("orange.mp4"));
        EXPECT_TRUE(makeMedia(movie,
            {"-f", "lavfi", "-i", "color=c=0xE08020:size=320x180:rate=30:duration=2", "-c:v", "libx264",
                "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        start();
        const int track = videoTrack();
        EXPECT_GE(track, 0);
        dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(movie)});
        EXPECT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
            << "the movie never reached the timeline; status: " << model().status().toStdString();
        if (clips(track).size() != 1)
            return {};
        const Clip clip = clips(track)[0];
        click(lanes(), pointAt(track, clip.start + clip.duration / 2));
        EXPECT_EQ(model().selection().clipID(), clip.id) << "the click did not select the clip";
        EXPECT_TRUE(
            waitUntil([&] { return near(meanOfShown(*app->player()), presetOrange, 1.0, 24); }, 20000))
            << "the viewer never showed the orange picture";
        return clip;
    }
};

TEST_F(AppPresets, TealAndOrangeFromTheEffectsMenuPutsItsLayersOnTheClipAndChangesThePicture)
{
    const Clip clip = selectedOrangeClip();
    ASSERT_FALSE(clip.id.isNull());
    const std::optional<std::array<double, 3>> before = meanOfShown(*app->player());
    ASSERT_TRUE(before);
    const std::size_t steps = model().undoStack().size();

    ASSERT_NE(effectsMenu(), nullptr);
    opened(effectsMenu());
    choose({QStringLiteral("Effects"), QStringLiteral("Color Looks (50)"),
        shown(QStringLiteral("Teal & Orange"))});

    const Preset* teal = Library::find(QStringLiteral("color-looks.teal-&-orange"));
    ASSERT_NE(teal, nullptr);
    const QList<EffectInstance> effects = model().clip(clip.id)->effects;
    ASSERT_EQ(effects.size(), 3);
    const QStringList engines {"splittone", "curve", "vibrance"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(effects[i].engine, engines[i]);
        EXPECT_EQ(effects[i].presetID, teal->id);
        EXPECT_EQ(effects[i], [&] {
            EffectInstance expected = teal->instances()[i];
            expected.id = effects[i].id;
            return expected;
        }());
    }
    EXPECT_EQ(effects[0].params.value("sh").value, 190);
    EXPECT_EQ(effects[2].params.value("a").value, 0.25);
    EXPECT_EQ(model().undoStack().size(), steps + 1) << "one undo step";
    EXPECT_EQ(model().status(), QStringLiteral("Added Teal & Orange."));

    // The look shifts the orange picture: the viewer shows it.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = meanOfShown(*app->player());
            return now
                && std::max({std::abs((*now)[0] - (*before)[0]), std::abs((*now)[1] - (*before)[1]),
                       std::abs((*now)[2] - (*before)[2])})
                > 6;
        },
        20000))
        << "the viewer's colours did not change";

    // It is the first recent now, in both menus.
    EXPECT_EQ(Favorites::recent().value(0), teal->id);
    QAction* recent = titled(opened(effectsMenu()), QStringLiteral("Recently Used"));
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->menu(), nullptr);
    EXPECT_EQ(titles(recent->menu()->actions()).value(0), shown(QStringLiteral("Teal & Orange")));

    // The same look once more from the top bar's pull-down: three more layers, one more step.
    QToolButton* pullDown = app->view().topBar()->effectsMenu();
    ASSERT_NE(pullDown, nullptr);
    EXPECT_EQ(pullDown->text(), "EFFECTS");
    EXPECT_EQ(pullDown->toolTip(), EffectsMenu::pullDownTip);
    QAction* category = titled(opened(pullDown->menu()), QStringLiteral("Color Looks (50)"));
    ASSERT_TRUE(category && category->menu());
    QAction* look = titled(category->menu()->actions(), shown(QStringLiteral("Teal & Orange")));
    ASSERT_NE(look, nullptr);
    look->trigger();
    EXPECT_EQ(model().clip(clip.id)->effects.size(), 6);
    EXPECT_EQ(model().undoStack().size(), steps + 2);

    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    EXPECT_TRUE(model().clip(clip.id)->effects.isEmpty());
}

TEST_F(AppPresets, WithNoClipSelectedAPresetAlertsAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    model().setSelection(Selection::none());
    const Project before = model().project();
    opened(effectsMenu());
    choose({QStringLiteral("Effects"), QStringLiteral("Film Stocks (72)"), QStringLiteral("Portra 400")});
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "Select a clip first");
    EXPECT_EQ(dialogs.alerts[0].second, "Click a clip on the timeline, then choose Portra 400 again.");
    EXPECT_EQ(model().project(), before);
    EXPECT_TRUE(Favorites::recent().isEmpty());
}

TEST_F(AppPresets, TheMenuListsItsPartsInOrderAndFollowsFavouritesAndUserPresets)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QMenu* menu = effectsMenu();
    ASSERT_NE(menu, nullptr);
    // After "Timeline", before "Help".
    QStringList bar = titles(app->window().menuBar()->actions());
    EXPECT_EQ(bar.indexOf("Effects"), bar.indexOf("Timeline") + 1);

    QStringList expected {"Recently Used", "Favorites", "My Presets", "---"};
    for (const Library::Category& c : Library::byCategory())
        expected << shown(EffectsMenu::categoryTitle(c.name, qsizetype(c.presets.size())));
    expected << "---"
             << "Transitions"
             << "Titles";
    QList<QAction*> items = opened(menu);
    EXPECT_EQ(titles(items), expected);
    EXPECT_EQ(items[4]->text(), "Color Looks (50)");
    EXPECT_EQ(titles(items[4]->menu()->actions()).size(), 50);

    // Nothing recent resolves: shown, disabled. The empty favourites and user presets say how.
    Favorites::noteRecent(QStringLiteral("my.0000abcd"));
    Favorites::noteRecent(QStringLiteral("no.such-preset"));
    items = opened(menu);
    EXPECT_FALSE(titled(items, "Recently Used")->isEnabled());
    QAction* favorites = titled(items, "Favorites");
    ASSERT_TRUE(favorites->menu());
    EXPECT_TRUE(favorites->isEnabled());
    ASSERT_EQ(favorites->menu()->actions().size(), 1);
    EXPECT_EQ(favorites->menu()->actions()[0]->text(), EffectsMenu::favoritesHint);
    EXPECT_FALSE(favorites->menu()->actions()[0]->isEnabled());
    QAction* mine = titled(items, "My Presets");
    ASSERT_TRUE(mine->menu());
    EXPECT_EQ(mine->menu()->actions()[0]->text(), shown(EffectsMenu::myPresetsHint));

    // A favourite marked elsewhere shows the next time the menu opens; so does a saved preset.
    Favorites::toggle(QStringLiteral("color-looks.sepia"));
    Favorites::toggle(QStringLiteral("horror.blood-moon"));
    EffectInstance glow;
    glow.engine = QStringLiteral("glow");
    UserPresets::shared().save(QStringLiteral("My Glow"), glow, 0);
    items = opened(menu);
    EXPECT_EQ(titles(titled(items, "Favorites")->menu()->actions()), (QStringList {"Blood Moon", "Sepia"}));
    EXPECT_EQ(titles(titled(items, "My Presets")->menu()->actions()), QStringList {"My Glow"});

    // Transitions: the categories sorted, then the same for every cut.
    QAction* transitions = titled(items, "Transitions");
    ASSERT_TRUE(transitions->menu());
    const QStringList transitionTitles = titles(transitions->menu()->actions());
    ASSERT_GE(transitionTitles.size(), 3);
    EXPECT_EQ(transitionTitles.mid(transitionTitles.size() - 2), (QStringList {"---", "Put on Every Cut"}));
    QStringList categories = transitionTitles.mid(0, transitionTitles.size() - 2);
    QStringList sorted = categories;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(categories, sorted);

    // The top bar's summary counts the library.
    bool counted = false;
    for (Label2* label : app->view().topBar()->findChildren<Label2*>())
        counted |= label->text().contains(
            QStringLiteral(" · %1 effects · ").arg(qsizetype(Library::presets().size())));
    EXPECT_TRUE(counted);
}

TEST(EffectsMenuTransitions, CategoriesSortByCodePointWithPresetsInCatalogueOrder)
{
    auto ref = [](const char* category, const char* name) {
        TransitionPresetRef r;
        r.category = QString::fromUtf8(category);
        r.name = QString::fromUtf8(name);
        return r;
    };
    const QList<EffectsMenu::TransitionCategory> got = EffectsMenu::transitionCategories({ref("b", "1"),
        ref("Zed", "2"), ref("apple", "3"), ref("Alpha", "4"), ref("b", "5"), ref("Ärger", "6")});
    QStringList names;
    for (const auto& c : got)
        names << c.name;
    EXPECT_EQ(names, (QStringList {"Alpha", "Zed", "apple", "b", QString::fromUtf8("Ärger")}));
    ASSERT_EQ(got[3].presets.size(), 2);
    EXPECT_EQ(got[3].presets[0].name, "1");
    EXPECT_EQ(got[3].presets[1].name, "5");
}

} // namespace

} // namespace tx::test
