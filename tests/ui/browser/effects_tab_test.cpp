// The Effects tab on a model of the tests, with favourites, recents and user presets in stores of
// the test's own: the header, picker and search; "Add", the double click and the context menu
// against the selection; the star and the favourites; deleting a user preset rewrites its file;
// the painted swatch; the drag string; and the tab starting afresh after another tab. Also the
// media bin's conversion rows, whose speed renders can be stopped.
#include "browser_fixture.h"

#include "browser/effects_list.h"
#include "browser/effects_list_model.h"
#include "editor/interaction.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "presets/user_presets.h"
#include "ui/browser/browser_panel.h"
#include "ui/browser/conversion_row_view.h"
#include "ui/browser/effects_tab.h"
#include "ui/browser/effects_tab_list.h"
#include "ui/browser/media_bin_view.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/label2.h"
#include "ui/window/favorites.h"
#include "ui/window/notifications.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace tx::test {

namespace {

// Identifier of a built-in preset that puts three effects on a clip in one go, "&" included. That
// makes the undo checks worth something: nine effects after three adds must still be three steps.
const QString teal = QStringLiteral("color-looks.teal-&-orange");

// Keeps the menu's order, so comparing the result fails on an extra, missing or moved entry alike.
// A separator has no text and would show up as an empty string.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions())
        out.append(a->text());
    return out;
}

// Compares the whole text on the top level only; submenus are not searched. The result is null
// when the menu lacks such an entry.
QAction* titled(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class EffectsTabTest : public BrowserViews {
protected:
    void SetUp() override
    {
        // The base has to run first: its make() comes before the load() below, and it fills in the
        // services that some tests change later.
        BrowserViews::SetUp();
        folder = makeTempDir();
        defaults = std::make_unique<Defaults>(folder->filePath(QStringLiteral("defaults.json")));
        // Hands out predictable identifiers: the first preset saved gets {00000001-…}, the second
        // {00000002-…}. The count sits behind a shared pointer, so copies of the function go on
        // from the same number. Only one digit fits the pattern: a tenth preset would make the
        // first group nine characters long, which is no valid QUuid.
        mine = std::make_unique<UserPresets>(
            folder->filePath(UserPresets::fileName), [n = std::make_shared<int>(0)] {
                return QUuid(QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(++*n));
            });
        EffectInstance warm;
        warm.engine = "gauss";
        // Saved before any tab exists, so each test starts with one user preset, and the picker
        // reads "My Presets (1)" unless a test saves more.
        mine->save(QStringLiteral("Warm Mine"), warm, 0);
        Project p;
        const Clip c = makeClip(QStringLiteral("Shot"), 0, 4);
        p.tracks[0].clips = {c};
        load(p);
        clip = c.id;
    }

    // The tab works on pointers to the fixture's stores, so it must go before they do; the tests
    // keep it in a local variable. Waiting until the window is exposed gives the view real
    // geometry for the clicks and the grab. The wait is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    std::unique_ptr<EffectsTab> makeTab()
    {
        auto tab = std::make_unique<EffectsTab>(
            *model, look, EffectsTab::Stores {defaults.get(), &hub, mine.get()});
        tab->resize(360, 600);
        tab->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        return tab;
    }

    // Shows the one row of that preset (its category, searched by name) and returns it.
    static QModelIndex show(EffectsTab& tab, const Preset& p)
    {
        // Both filters are set and stay set afterwards. A search by name may leave more than one
        // row, so the loop picks by identifier. Use the returned index before the category or the
        // search text changes again.
        tab.setCategory(p.category);
        tab.searchField()->setText(p.name);
        for (int i = 0; i < tab.list()->rowCount(); ++i)
            if (tab.list()->index(i).data(EffectsListModel::idRole).toString() == p.id)
                return tab.list()->index(i);
        // Records the failure here, where the preset is known; the invalid index then lets the
        // caller stop with its own ASSERT.
        ADD_FAILURE() << "no row of " << p.id.toStdString();
        return {};
    }
    // Asks the delegate for the button's place instead of fixing numbers here, so a changed row
    // layout does not break the clicks. visualRect() gives viewport coordinates, so the point must
    // be sent to the viewport and not to the view.
    static QPoint addPoint(EffectsTab& tab, const QModelIndex& index)
    {
        return EffectsTabDelegate::addRect(tab.view()->visualRect(index)).center();
    }

    // Members are destroyed in reverse order, so declaring the folder first keeps it on disk until
    // the stores that use files in it are gone.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Defaults> defaults;
    Notifications hub;
    std::unique_ptr<UserPresets> mine;
    QUuid clip;
};

// The header gives the size of the built-in library. The user preset saved in SetUp is neither in
// that number nor among the rows under "All", and neither a category nor a search changes the
// header.
TEST_F(EffectsTabTest, HeaderPickerAndSearchWithTheBuiltInCountWhateverIsListed)
{
    auto tab = makeTab();
    const QString header = QString::number(Library::presets().size()) + QStringLiteral(" effects");
    EXPECT_EQ(tab->header()->text(), header);
    EXPECT_EQ(tab->picker()->width(), 150);
    EXPECT_EQ(tab->picker()->currentText(), QStringLiteral("All"));
    QStringList labels;
    // Four fixed entries are followed by one without text, so the library's categories start at
    // index 5.
    for (int i = 0; i < 5; ++i)
        labels.append(tab->picker()->itemText(i));
    EXPECT_EQ(labels, (QStringList {"All", "★ Favorites", "Recently Used", "My Presets (1)", ""}));
    EXPECT_EQ(tab->picker()->count(), 5 + Library::categories().size());
    EXPECT_EQ(tab->picker()->itemText(5), Library::categories()[0]);
    EXPECT_EQ(tab->searchField()->placeholderText(), QStringLiteral("Search effects"));
    EXPECT_EQ(tab->list()->rowCount(), int(Library::presets().size()));

    // Typing the name of the category itself must leave its list whole: the expected number is
    // that of the category with the other two arguments empty.
    tab->setCategory(QStringLiteral("Blur"));
    QTest::keyClicks(tab->searchField(), QStringLiteral("blur"));
    EXPECT_EQ(tab->list()->rowCount(), int(EffectsList::list(QStringLiteral("Blur"), {}, {}).size()));
    EXPECT_EQ(tab->header()->text(), header);
}

TEST_F(EffectsTabTest, AddFollowsTheSelectionWhileTheDoubleClickAlwaysCallsTheModel)
{
    auto tab = makeTab();
    const Preset* p = Library::find(teal);
    ASSERT_TRUE(p);
    const QModelIndex row = show(*tab, *p);
    ASSERT_TRUE(row.isValid());
    // Cleared by hand, so the first half does not depend on what loading a project selects.
    model->setSelection(Selection::none());
    const Project before = project();

    // No clip: "Add" and "Add to Selected Clip" do nothing, the double click asks for a clip.
    QTest::mouseClick(tab->view()->viewport(), Qt::LeftButton, Qt::NoModifier, addPoint(*tab, row));
    EXPECT_EQ(project(), before);
    std::unique_ptr<QMenu> menu(tab->menu(row.row(), nullptr));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(titled(*menu, EffectsList::addToSelected)->isEnabled());
    const QRect r = tab->view()->visualRect(row);
    // Aimed at the row itself, 40 pixels in from its left edge, and not at the rectangle of "Add".
    // This is the one gesture of the three that reaches the model without a clip, which is why a
    // status text appears.
    QTest::mouseDClick(
        tab->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 40, r.center().y()));
    EXPECT_EQ(model->status(), QStringLiteral("Select a clip first, then pick an effect."));
    EXPECT_EQ(project(), before);

    // With the clip selected each of the three adds the three layers once, one step each.
    model->setSelection(Selection::clip(clip));
    // The count goes 3, 6, 9 over button, double click and menu entry. A gesture handled twice
    // would show as a jump of six.
    QTest::mouseClick(tab->view()->viewport(), Qt::LeftButton, Qt::NoModifier, addPoint(*tab, row));
    EXPECT_EQ(model->clip(clip)->effects.size(), 3);
    EXPECT_EQ(steps(), 1u);
    QTest::mouseDClick(
        tab->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 40, r.center().y()));
    EXPECT_EQ(model->clip(clip)->effects.size(), 6);
    // The earlier menu was made while nothing was selected, so a new one is asked for now that the
    // clip is.
    menu.reset(tab->menu(row.row(), nullptr));
    QAction* add = titled(*menu, EffectsList::addToSelected);
    ASSERT_TRUE(add && add->isEnabled());
    add->trigger();
    EXPECT_EQ(model->clip(clip)->effects.size(), 9);
    // Nine effects but three steps: the three layers of one add are undone together.
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(model->clip(clip)->effects.last().presetID, teal);
}

// The stored list holds bare identifiers of user and built-in presets alike. The star looks only
// at whether a row's identifier is in it, while the Favorites category lists just the built-in
// ones. The user preset's identifier stays stored to the end, which shows that unmarking one
// preset leaves the others alone.
TEST_F(EffectsTabTest, TheStarAndTheFavouritesFollowTheRawIdentifierList)
{
    auto tab = makeTab();
    const QString myID = mine->items()[0].id;
    tab->setCategory(EffectsList::mine);
    ASSERT_EQ(tab->list()->rowCount(), 1);
    std::unique_ptr<QMenu> menu(tab->menu(0, nullptr));
    // The entry that deletes belongs to user presets; the menu of a built-in row further down has
    // only the first two.
    EXPECT_EQ(texts(*menu), (QStringList {"Add to Selected Clip", "Add to Favorites", "Delete My Preset"}));
    titled(*menu, EffectsList::addToFavorites)->trigger();
    EXPECT_EQ(Favorites::favorites(*defaults), QStringList {myID});
    // Only a user preset marked: the star on its row, yet the favourites list is empty.
    EXPECT_TRUE(tab->list()->index(0).data(EffectsListModel::favoriteRole).toBool());
    tab->setCategory(EffectsList::favorites);
    EXPECT_EQ(tab->list()->rowCount(), 0);

    // A built-in preset marked is listed under Favorites; its menu then offers to remove it.
    tab->setCategory(QStringLiteral("All"));
    const QModelIndex row = show(*tab, *Library::find(teal));
    menu.reset(tab->menu(row.row(), nullptr));
    EXPECT_EQ(texts(*menu), (QStringList {"Add to Selected Clip", "Add to Favorites"}));
    titled(*menu, EffectsList::addToFavorites)->trigger();
    // show() left the preset's name in the search field. It is emptied so that the single row
    // found next is due to the favourites alone.
    tab->searchField()->clear();
    tab->setCategory(EffectsList::favorites);
    ASSERT_EQ(tab->list()->rowCount(), 1);
    EXPECT_EQ(tab->list()->index(0).data(EffectsListModel::idRole).toString(), teal);
    menu.reset(tab->menu(0, nullptr));
    titled(*menu, EffectsList::removeFromFavorites)->trigger();
    // The row leaves the open category at once, without another setCategory().
    EXPECT_EQ(tab->list()->rowCount(), 0);
    EXPECT_EQ(Favorites::favorites(*defaults), QStringList {myID});
}

TEST_F(EffectsTabTest, DeletingAUserPresetRewritesItsFileAndTheCount)
{
    // With a second preset the file is not empty after the deletion, and it can be told which of
    // the two went.
    EffectInstance sharp;
    sharp.engine = "gauss";
    mine->save(QStringLiteral("Sharp Mine"), sharp, 0);
    auto tab = makeTab();
    EXPECT_EQ(tab->picker()->itemText(3), QStringLiteral("My Presets (2)"));
    tab->setCategory(EffectsList::mine);
    ASSERT_EQ(tab->list()->rowCount(), 2);
    // Read before deleting, because row 0 is the other preset afterwards. Taking the identifier
    // from the row also means the test need not know how the two are sorted.
    const QString gone = tab->list()->index(0).data(EffectsListModel::idRole).toString();
    std::unique_ptr<QMenu> menu(tab->menu(0, nullptr));
    QAction* remove = titled(*menu, EffectsList::deleteMine);
    ASSERT_TRUE(remove);
    remove->trigger();
    EXPECT_EQ(tab->picker()->itemText(3), QStringLiteral("My Presets (1)"));
    EXPECT_EQ(tab->list()->rowCount(), 1);
    // The file is read back from disk and decoded, since asking the store would only show what it
    // holds in memory.
    QFile file(mine->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QList<UserPresets::Item>> saved = UserPresets::decode(file.readAll());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_NE(saved->at(0).id, gone);
}

TEST_F(EffectsTabTest, RowsPaintTheirSwatchAndDragTheirString)
{
    auto tab = makeTab();
    const Preset* blur = EffectsList::list(QStringLiteral("Blur"), {}, {}).front();
    const QModelIndex row = show(*tab, *blur);
    ASSERT_TRUE(row.isValid());
    // Item views put off their layout until the event loop runs. show() has just changed the rows,
    // so the layout is forced before the rectangle and the picture are taken.
    tab->view()->doItemsLayout();
    const QImage shown = tab->view()->viewport()->grab().toImage();
    // A point in the viewport is used as a pixel of the grabbed picture, which holds at a device
    // pixel ratio of 1; the message prints the picture's size for the case that it does not.
    const QPoint centre = EffectsTabDelegate::swatchRect(tab->view()->visualRect(row)).center();
    EXPECT_EQ(QColor(shown.pixel(centre)), EffectsTabDelegate::colour(EffectsList::Swatch::blue, look))
        << centre.x() << "," << centre.y() << " in " << shown.width() << "x" << shown.height();
    EXPECT_EQ(EffectsTabDelegate::colour(EffectsList::Swatch::accent, look), look.accent);
    EXPECT_EQ(EffectsTabDelegate::colour(EffectsList::Swatch::accent2, look), look.accent2);

    // Stands for a media drag that went before: asking for an effect's drag data has to clear it.
    MediaItem item = media(3);
    model->interaction().setDragMedia(item);
    std::unique_ptr<QMimeData> mime(tab->view()->dragData(row));
    ASSERT_TRUE(mime);
    // The prefix tells the two kinds of drag apart; the media grid writes "media:" before its
    // identifier.
    EXPECT_EQ(mime->text(), QStringLiteral("fx:") + blur->id);
    EXPECT_FALSE(model->interaction().dragMedia()) << "a media ghost would follow the effect";
}

TEST_F(EffectsTabTest, AnotherTabAndBackStartsTheEffectsTabAfresh)
{
    // Each call builds a new tab over the same stores, so what must be forgotten is the tab's own
    // state, not anything saved.
    services.effectsTab = [this](EditorModel& m, const Look& l) -> QWidget* {
        return new EffectsTab(m, l, EffectsTab::Stores {defaults.get(), &hub, mine.get()});
    };
    BrowserPanel panel(*model, look, services);
    panel.tabs()->button(1)->click();
    auto* tab = qobject_cast<EffectsTab*>(panel.current());
    ASSERT_TRUE(tab);
    tab->setCategory(QStringLiteral("Glow"));
    tab->searchField()->setText(QStringLiteral("soft"));
    panel.tabs()->button(0)->click();
    EXPECT_TRUE(qobject_cast<MediaBinView*>(panel.current()));
    panel.tabs()->button(1)->click();
    // Fetched again, because the pointer from before the switch need not be the tab shown now.
    tab = qobject_cast<EffectsTab*>(panel.current());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->searchField()->text(), QString());
    EXPECT_EQ(tab->picker()->currentData().toString(), EffectsList::all);
    EXPECT_EQ(tab->list()->rowCount(), int(Library::presets().size()));
}

TEST_F(EffectsTabTest, ASpeedRendersRowAloneOffersStop)
{
    QList<QUuid> stopped;
    Conversion render(QUrl::fromLocalFile(QStringLiteral("/Shot (reversing)")), 0.4);
    // A render is known by its identifier, not by its file name. The functions refer to locals of
    // this test although the services live in the fixture, so they may be called only while the
    // test body runs.
    services.isRender = [&render](const QUuid& id) { return id == render.id; };
    services.stopRender = [&stopped](const QUuid& id) { stopped.append(id); };

    ConversionRowView renderRow(*model, render, look, services);
    std::unique_ptr<QMenu> menu(renderRow.menu(nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(*menu), QStringList {QStringLiteral("Stop")});
    menu->actions()[0]->trigger();
    EXPECT_EQ(stopped, QList<QUuid> {render.id});

    // Also still running, but isRender does not know its identifier, so there is no menu.
    const Conversion import(QUrl::fromLocalFile(QStringLiteral("/clips/a.mkv")), 0.2);
    ConversionRowView importRow(*model, import, look, services);
    EXPECT_EQ(importRow.menu(nullptr), nullptr);
    // The copy keeps the identifier, so isRender still says yes; it is the error alone that takes
    // the menu away.
    Conversion failed = render;
    failed.error = QStringLiteral("It broke.");
    ConversionRowView failedRow(*model, failed, look, services);
    EXPECT_EQ(failedRow.menu(nullptr), nullptr);
    // A render that ended meanwhile offers nothing.
    services.isRender = [](const QUuid&) { return false; };
    ConversionRowView ended(*model, render, look, services);
    EXPECT_EQ(ended.menu(nullptr), nullptr);

    // The bin hands its rows the stop.
    services.isRender = [&render](const QUuid& id) { return id == render.id; };
    model->setConversions({render});
    MediaBinView bin(*model, look, services);
    ASSERT_EQ(bin.conversionRows().size(), 1);
    menu.reset(bin.conversionRows()[0]->menu(nullptr));
    ASSERT_TRUE(menu);
    menu->actions()[0]->trigger();
    // One stop came from the single row above and one through the bin's row.
    EXPECT_EQ(stopped.size(), 2);
}

} // namespace

} // namespace tx::test
