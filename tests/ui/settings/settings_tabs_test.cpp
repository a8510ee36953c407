/*
 * Builds the appearance, theme maker and panel tabs on a real hub, defaults store and theme store,
 * then checks both what the widgets show and what is stored. The Tabs fixture gives each test
 * empty defaults and a themes file in a temporary folder of its own. Tests click, type or call a
 * tab's methods, and read the result back through the hub, the theme store or snapshot(). The last
 * test needs none of this: it draws two swatches and compares single pixels.
 */
#include "ui/settings/appearance_settings.h"
#include "ui/settings/panel_settings.h"
#include "ui/settings/theme_maker_settings.h"
#include "ui/settings/theme_swatch.h"

#include "editor/dialog_fakes.h"
#include "platform/sys/defaults.h"
#include "support/test_support.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/theme_store.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx::test {

namespace {

// A tab on a defaults store and a theme store of its own, which the hub resolves look ids against
// as the program's hub does.
class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder comes first because the store's path is built from it, and the hub is pointed
        // at the store once that exists.
        dir = makeTempDir();
        store = std::make_unique<ThemeStore>(QDir(dir->path()).filePath(QStringLiteral("themes.json")));
        hub.useThemes(store.get());
    }

    // A value typed into a row's field, as the user types one.
    static void typeInto(ValueRow* row, double value)
    {
        // The value takes the user's path: the field is opened, its whole text replaced, and
        // Return commits it. The row's own limits therefore apply to it.
        SliderTrack* track = row->slider();
        track->openField();
        track->field()->setText(QString::number(value));
        QTest::keyClick(track->field(), Qt::Key_Return);
    }

    // Every key the tabs write, as stored now.
    QString snapshot() const
    {
        // An absent key prints as null. A tab that merely wrote a default value back would
        // therefore change this text.
        QStringList keys;
        for (const char* k :
            {"look", "tx.uiScale", "tx.panelBrightness", "tx.panelContrast", "tx.autoPanels"})
            keys.append(QString::fromLatin1(k) + QLatin1Char('=')
                + QString::fromStdString(defaults.value(QString::fromLatin1(k)).dump()));
        return keys.join(QLatin1Char(' '));
    }
    // Appends a theme with default colours and returns the copy, so that the caller knows the id
    // it was given.
    CustomTheme saved(const QString& name)
    {
        CustomTheme t;
        t.name = name;
        store->append(t);
        return t;
    }

    // Declaration order matters here. The folder is destroyed last, after the store that keeps its
    // file in it, and defaults is built before the hub that refers to it.
    std::unique_ptr<QTemporaryDir> dir;
    Defaults defaults;
    SettingsHub hub {defaults};
    std::unique_ptr<ThemeStore> store;
};

TEST_F(Tabs, OpeningAppearanceWritesNothingAndShowsTheDefaults)
{
    AppearanceSettings tab(hub, *store);
    // These are the twelve built-in looks, as no custom theme has been saved.
    EXPECT_EQ(tab.swatches().size(), 12);
    EXPECT_TRUE(tab.swatch(QStringLiteral("studio"))->selected());
    // The values checked below are read from absent keys. Opening the tab must not store them.
    EXPECT_EQ(snapshot(),
        "look=null tx.uiScale=null tx.panelBrightness=null tx.panelContrast=null tx.autoPanels=null");
    const QList<QAbstractButton*> scales = tab.scaleButtons();
    ASSERT_EQ(scales.size(), 4);
    // With no scale stored the hub reads 1, which is the second of the four buttons.
    EXPECT_TRUE(scales[1]->isChecked());
    EXPECT_EQ(tab.brightnessRow()->value(), 0.0);
    EXPECT_EQ(tab.brightnessRow()->readoutText(), QStringLiteral("+0.00"));
    EXPECT_EQ(tab.contrastRow()->value(), 1.0);
    EXPECT_EQ(tab.contrastRow()->readoutText(), QStringLiteral("1.00"));
    EXPECT_EQ(tab.brightnessRow()->slider()->lo(), -0.15);
    EXPECT_EQ(tab.contrastRow()->slider()->hi(), 1.3);
}

TEST_F(Tabs, UnknownLookAndScaleMarkNothingAndStayUntilChosen)
{
    // "rainbow" can be found by id but is not among the listed looks, so no swatch stands for it.
    // Likewise 1.07 equals none of the scales on offer.
    defaults.setString(QStringLiteral("look"), QStringLiteral("rainbow"));
    defaults.setNumber(QStringLiteral("tx.uiScale"), 1.07);
    const QString before = snapshot();
    AppearanceSettings tab(hub, *store);
    for (ThemeSwatch* s : tab.swatches())
        EXPECT_FALSE(s->selected()) << s->look().id.toStdString();
    for (QAbstractButton* b : tab.scaleButtons())
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    // Values the tab cannot show must survive its opening, not be rounded to the nearest choice.
    EXPECT_EQ(snapshot(), before);

    tab.scaleButtons()[3]->click();
    EXPECT_EQ(defaults.number(QStringLiteral("tx.uiScale")), 1.3);
    EXPECT_TRUE(tab.scaleButtons()[3]->isChecked());
    EXPECT_FALSE(tab.scaleButtons()[1]->isChecked());
}

TEST_F(Tabs, ResetsStoreExactDefaultsAndTouchOnlyTheirRow)
{
    AppearanceSettings tab(hub, *store);
    typeInto(tab.brightnessRow(), 0.12);
    // Contrast is moved off its default so that the brightness reset below can be seen to leave it
    // alone.
    typeInto(tab.contrastRow(), 0.85);
    // A typed value beyond the range is held to it.
    typeInto(tab.brightnessRow(), 9);
    // The typed 9 lies above the row's upper end and is stored as 0.15.
    EXPECT_NEAR(*defaults.number(QStringLiteral("tx.panelBrightness")), 0.15, 1e-9);
    typeInto(tab.brightnessRow(), 0.12);
    EXPECT_NEAR(*defaults.number(QStringLiteral("tx.panelBrightness")), 0.12, 1e-9);
    EXPECT_NEAR(*defaults.number(QStringLiteral("tx.panelContrast")), 0.85, 1e-9);
    tab.brightnessReset()->click();
    // The reset stores 0 and does not remove the key: an absent key would give an empty optional,
    // which is not equal to 0.0. The comparison is exact, while typed values get a tolerance.
    EXPECT_EQ(defaults.number(QStringLiteral("tx.panelBrightness")), 0.0);
    EXPECT_EQ(tab.brightnessRow()->readoutText(), QStringLiteral("+0.00")) << "the row follows the hub";
    EXPECT_NEAR(*defaults.number(QStringLiteral("tx.panelContrast")), 0.85, 1e-9);
    tab.contrastReset()->click();
    EXPECT_EQ(defaults.number(QStringLiteral("tx.panelContrast")), 1.0);
}

TEST_F(Tabs, GridFollowsTheStoreAndClickingAWatchStoresItsId)
{
    AppearanceSettings tab(hub, *store);
    // Saved after the tab was built, so the thirteenth swatch can only appear if the grid follows
    // the store.
    const CustomTheme mine = saved(QStringLiteral("Mine"));
    ASSERT_EQ(tab.swatches().size(), 13);
    EXPECT_EQ(tab.swatches().last()->look().id, mine.id);
    QTest::mouseClick(tab.swatch(mine.id), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(hub.lookId(), mine.id);
    // The swatches are looked up again by id after the click, so the test does not depend on the
    // same widgets still being there.
    EXPECT_TRUE(tab.swatch(mine.id)->selected());
    EXPECT_FALSE(tab.swatch(QStringLiteral("studio"))->selected());
}

TEST_F(Tabs, SavingTwiceReplacesInPlaceAndMakesTheThemeCurrent)
{
    ThemeMakerSettings maker(hub, *store, {});
    EXPECT_EQ(maker.saveButton()->text(), "Save Theme");
    // The first save adds the form's theme. The second finds the same id in the store and replaces
    // that entry, so one theme remains with the new accent.
    maker.save();
    maker.pick(&CustomTheme::accent, QColor(10, 20, 30));
    maker.save();
    ASSERT_EQ(store->customs().size(), 1);
    // Red 10, green 20 and blue 30 are 0A, 14 and 1E in hex, packed as 0x0A141E.
    EXPECT_EQ(store->customs().front().accent, 0x0A141Eu);
    EXPECT_EQ(hub.lookId(), maker.theme().id);
    EXPECT_EQ(maker.saveButton()->text(), "Save Changes");
    EXPECT_EQ(maker.rowCount(), 1);
}

TEST_F(Tabs, StartFromCurrentCopiesTheLookUnderANewId)
{
    ThemeMakerSettings maker(hub, *store, {});
    const CustomTheme first = saved(QStringLiteral("First"));
    hub.setLookId(first.id);
    maker.startFromCurrent();
    // Under the old id a save would overwrite the theme copied from. The new id makes it a second
    // entry and leaves the first unchanged.
    EXPECT_NE(maker.theme().id, first.id);
    EXPECT_EQ(maker.theme().name, "First (mine)");
    EXPECT_EQ(maker.theme().background, first.background);
    EXPECT_FALSE(maker.editingExisting());
    maker.save();
    EXPECT_EQ(store->customs().size(), 2);
    EXPECT_EQ(store->customs().front(), first);

    // No theme has this id, so the look falls back to studio and the copy is named after that.
    hub.setLookId(QStringLiteral("gone"));
    maker.startFromCurrent();
    EXPECT_EQ(maker.theme().name, "Studio (mine)");
    hub.setLookId(QStringLiteral("arctic"));
    maker.startFromCurrent();
    // Arctic is the look whose dark flag is off, and the copy must carry that over as light.
    EXPECT_TRUE(maker.theme().light);
}

TEST_F(Tabs, DeletingLeavesTheFormAndResetsOnlyTheCurrentLook)
{
    ThemeMakerSettings maker(hub, *store, {});
    const CustomTheme other = saved(QStringLiteral("Other"));
    // Saving makes the form's theme the current look, so the two removals below cover a theme that
    // is not current and one that is.
    maker.save();
    const QString editing = maker.theme().id;
    maker.remove(other.id);
    EXPECT_EQ(hub.lookId(), editing) << "another theme deleted: the look stays";
    maker.remove(editing);
    EXPECT_EQ(hub.lookId(), "studio");
    EXPECT_TRUE(store->customs().isEmpty());
    // The form still holds the deleted theme and counts as editing it. The save that follows finds
    // no entry to replace and must add one under the same id.
    EXPECT_EQ(maker.saveButton()->text(), "Save Changes");
    maker.save();
    ASSERT_EQ(store->customs().size(), 1);
    EXPECT_EQ(store->customs().front().id, editing) << "added back with its old id";
}

TEST_F(Tabs, EditTakesACopyAndEmptyNamesAreKept)
{
    ThemeMakerSettings maker(hub, *store, {});
    const CustomTheme a = saved(QStringLiteral("A"));
    saved(QStringLiteral("B"));
    maker.edit(a.id);
    EXPECT_TRUE(maker.editingExisting());
    maker.nameField()->clear();
    // A character is typed first so that Backspace has something to erase. The name then becomes
    // empty through a real key edit.
    QTest::keyClicks(maker.nameField(), QStringLiteral("x"));
    maker.nameField()->selectAll();
    QTest::keyClick(maker.nameField(), Qt::Key_Backspace);
    EXPECT_EQ(maker.theme().name, "");
    EXPECT_EQ(store->customs().front().name, "A") << "nothing stored before Save";
    maker.save();
    // An empty name is stored as it is, with no default name put in its place. That default
    // belongs to newTheme() alone here.
    EXPECT_EQ(store->customs().front().name, "");
    EXPECT_EQ(store->customs().front().id, a.id);
    maker.newTheme();
    EXPECT_EQ(maker.theme().name, "My Theme");
    EXPECT_FALSE(maker.editingExisting());
}

TEST_F(Tabs, ImportAndExportGoThroughThePanels)
{
    FakeDialogs dialogs;
    ThemeMakerSettings maker(hub, *store, {{}, &dialogs});
    // The theme has no name, so the export panel must suggest the stand-by name "Theme.txtheme".
    CustomTheme t = saved(QString());
    const QString file = QDir(dir->path()).filePath(QStringLiteral("x.txtheme"));
    maker.exportTheme(t.id); // cancelled: nothing written
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(dialogs.savePanels.back().nameField, "Theme.txtheme");
    // Replies are queued before the call that uses them. With an empty queue the fake panel acts
    // as cancelled, as in the export above and the first import below.
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(file));
    maker.exportTheme(t.id);
    EXPECT_TRUE(QFile::exists(file));

    EXPECT_FALSE(maker.importTheme()) << "cancelled";
    EXPECT_EQ(hub.lookId(), "studio");
    dialogs.openReplies.push_back(QUrl::fromLocalFile(file));
    const auto added = maker.importTheme();
    ASSERT_TRUE(added);
    EXPECT_EQ(hub.lookId(), added->id);
    // Importing the exported file adds a second theme beside the one it came from, and that new
    // theme becomes the look.
    EXPECT_EQ(store->customs().size(), 2);
}

TEST_F(Tabs, PanelsToggleReadsAbsentAsOnAndButtonsRunTheirCommands)
{
    int closed = 0, reset = 0;
    // The commands are given by position: closing all panels first, resetting second. The counters
    // at the end would show them swapped or run twice only in total, so each button is clicked
    // once.
    PanelSettings tab(defaults, {[&] { ++closed; }, [&] { ++reset; }});
    EXPECT_TRUE(tab.toggle()->isChecked());
    // The toggle shows an absent key as on without storing it. Only a click writes the key.
    EXPECT_FALSE(defaults.contains(QStringLiteral("tx.autoPanels")));
    tab.toggle()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("tx.autoPanels")), false);
    defaults.setBool(QStringLiteral("tx.autoPanels"), true); // the Window menu's switch
    // The value above went straight into the defaults, past the tab, so sync() has to read it
    // again.
    tab.sync();
    EXPECT_TRUE(tab.toggle()->isChecked());
    tab.closeAllButton()->click();
    tab.resetButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reset, 1);
}

TEST(ThemeSwatchPicture, CardShowsTheLooksColoursAndTheSelectionOutline)
{
    ThemeSwatch plain(Look::goldRush(), false);
    // The swatch is never shown in a window, so no layout sizes it. It gets a fixed width and its
    // own preferred height, which keeps the sampled points in place.
    plain.resize(150, plain.sizeHint().height());
    ThemeSwatch marked(Look::goldRush(), true);
    marked.resize(150, marked.sizeHint().height());
    const QImage a = plain.grab().toImage();
    const QImage b = marked.grab().toImage();
    // The sampled points are widget coordinates, which match image pixels at a device pixel ratio
    // of 1.
    EXPECT_EQ(QColor(a.pixel(75, 68)), Look::goldRush().bg);
    EXPECT_EQ(QColor(a.pixel(10, 40)), Look::goldRush().video);
    // One pixel below the top edge lies within the 3-point outline. The unselected card must not
    // show the accent there.
    EXPECT_EQ(QColor(b.pixel(75, 1)), Look::goldRush().accent) << "3-point accent outline";
    EXPECT_NE(QColor(a.pixel(75, 1)), Look::goldRush().accent);
}

} // namespace

} // namespace tx::test
