// Every text of the composed program reads in every look: each label, button and engraved caption
// of the main window, and of every sheet the TOOLS menu and Auto Edit open, against the ground it
// is drawn on, at 4.5 to 1 or more. The looks are switched while the window is open, as a user does
// in the settings, so a colour taken from the look at launch and never changed shows up here.
#include "app_driver.h"

#include "ui/kit/label2.h"
#include "ui/kit/lcd.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/panel.h"
#include "ui/kit/themed.h"
#include "ui/theme/look.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/tools_menu.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tx::test {

namespace {

constexpr double legible = 4.5; // to 1, for body text

// The colour seen where `ink` (possibly see-through) lies over `ground`.
QColor over(const QColor& ink, const QColor& ground)
{
    const double a = ink.alphaF();
    auto mix = [a](double i, double g) { return a * i + (1 - a) * g; };
    return QColor::fromRgbF(float(mix(ink.redF(), ground.redF())), float(mix(ink.greenF(), ground.greenF())),
        float(mix(ink.blueF(), ground.blueF())));
}

bool hasWords(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

QPalette::ColorGroup groupOf(const QWidget* w)
{
    return w->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The grounds a widget's text may be drawn on: the face of a button that draws one, else the
// first of the widget and its ancestors that paints a ground of its own (a kit panel's brushed
// face runs from its top colour to its bottom one, an LCD's glass, a filled background, the window).
QList<QColor> groundsOf(const QWidget* w, const Look& look)
{
    const QPalette::ColorGroup group = groupOf(w);
    if (const auto* b = qobject_cast<const QPushButton*>(w); b && !b->isFlat())
        return {b->palette().color(group, QPalette::Button)};
    if (const auto* t = qobject_cast<const QToolButton*>(w); t && !t->autoRaise())
        return {t->palette().color(group, QPalette::Button)};
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (qobject_cast<const Panel*>(at))
            return {look.panelTop, look.panelBottom};
        if (qobject_cast<const LCD*>(at))
            return {look.lcdGlass};
        if (at->autoFillBackground() || at->isWindow())
            return {at->palette().color(group, at->backgroundRole())};
        // Views that paint a ground of their own under plain widgets (the track headers, the
        // mixer's strips): what lies under the text is not known here; their own tests show it.
        for (const char* painter : {"tx::TrackHeaderColumn", "tx::MiniChannelStrip", "tx::MiniMasterStrip"})
            if (at != w && at->inherits(painter))
                return {};
    }
    return {};
}

// One text that does not read: what it says, where, and how far it falls short.
struct Faint {
    QString where;
    double ratio;
};

// Walks every shown text widget under `root`.
QList<Faint> faintTexts(const QWidget* root, const Look& look)
{
    QList<Faint> faint;
    auto check = [&](const QWidget* w, const QString& text, const QColor& ink) {
        for (const QColor& ground : groundsOf(w, look)) {
            const double ratio = contrastRatio(over(ink, ground), ground);
            if (ratio < legible)
                faint.append({QStringLiteral("%1 \"%2\" (%3 on %4, under %5)")
                                  .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40),
                                      ink.name(QColor::HexArgb), ground.name(),
                                      w->parentWidget()
                                          ? QString::fromLatin1(w->parentWidget()->metaObject()->className())
                                          : QString()),
                    ratio});
        }
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(root));
    for (QWidget* w : widgets) {
        // A style sheet draws its own colours, whatever the palette says.
        if (!w->isVisible() || w->window() != root->window() || !w->styleSheet().isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label with colours in its own markup says them itself.
            if (!hasWords(label->text())
                || label->text().contains(QStringLiteral("color"), Qt::CaseInsensitive))
                continue;
            check(w, label->text(), w->palette().color(groupOf(w), w->foregroundRole()));
        } else if (auto* caption = qobject_cast<Label2*>(w)) {
            if (hasWords(caption->text()))
                check(w, caption->text(), caption->ink());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Kit buttons draw their legends from the look themselves (the kit's tests cover them).
            if (!hasWords(button->text()) || dynamic_cast<Themed*>(w))
                continue;
            check(w, button->text(), w->palette().color(groupOf(w), w->foregroundRole()));
        }
    }
    return faint;
}

std::string describe(const QList<Faint>& faint)
{
    std::string out;
    for (const Faint& f : faint)
        out += "\n  " + f.where.toStdString() + ": " + std::to_string(f.ratio);
    return out;
}

class AppLegibility : public AppDriver { };

TEST_F(AppLegibility, EveryTextOfTheWindowReadsInEveryLook)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Look& look : Look::builtIn()) {
        SCOPED_TRACE(look.id.toStdString());
        SettingsHub::shared().setLookId(look.id);
        QApplication::processEvents();
        const QList<Faint> faint = faintTexts(&app->window(), look);
        EXPECT_TRUE(faint.isEmpty()) << faint.size() << " texts do not read:" << describe(faint);
    }
}

// The controls a selected sound brings into the inspector, each on the ground it lies on: switches
// and keys whose colour was once taken from the wrong role of the look (a dim caption colour or the
// accent on a key's light face, Qt's dark button text on the dark panel).
TEST_F(AppLegibility, TheSelectedSoundsSwitchesAndKeysReadInEveryLook)
{
    const struct {
        const char* text;
        const char* inside; // the view that holds it
    } controls[] = {
        {"Keep the pitch of voices and music", "tx::SpeedSection"},
        {"1\u00D7", "tx::SpeedSection"}, // the key of the current speed
        {"Normalize loudness", "tx::AudioSection"},
        {"Add", "tx::AudioFXList"},
    };
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    model().setSelection(Selection::clip(clips(audio).first().id));
    for (const Look& look : Look::builtIn()) {
        SCOPED_TRACE(look.id.toStdString());
        SettingsHub::shared().setLookId(look.id);
        QApplication::processEvents();
        for (const auto& control : controls) {
            const QString text = QString::fromUtf8(control.text);
            SCOPED_TRACE(control.text);
            QList<QAbstractButton*> found;
            for (QAbstractButton* b : app->window().findChildren<QAbstractButton*>()) {
                bool inside = false;
                for (const QWidget* at = b->parentWidget(); at && !inside; at = at->parentWidget())
                    inside = at->inherits(control.inside);
                if (inside && b->isVisible() && b->text() == text)
                    found.append(b);
            }
            ASSERT_FALSE(found.isEmpty()) << "not shown for the selected sound";
            for (QAbstractButton* b : std::as_const(found)) {
                QList<Faint> faint;
                for (const Faint& f : faintTexts(b->parentWidget(), look))
                    if (f.where.contains(u'"' + text + u'"'))
                        faint.append(f);
                EXPECT_TRUE(faint.isEmpty()) << "it does not read:" << describe(faint);
            }
        }
    }
}

TEST_F(AppLegibility, EveryTextOfEverySheetReadsInEveryLook)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QList<ToolsMenu*> menus = app->window().findChildren<ToolsMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    // The sheets of the TOOLS menu, and the AUTO menu's Auto Edit (its help lines and recipe cards).
    QList<std::pair<QMenu*, QString>> sheetItems;
    QMenu* tools = menus.first()->menu();
    emit tools->aboutToShow();
    for (QAction* a : tools->actions())
        if (a->isEnabled() && a->text().endsWith(QChar(0x2026)))
            sheetItems.append({tools, a->text()});
    ASSERT_FALSE(sheetItems.isEmpty());
    const qsizetype toolSheets = sheetItems.size();
    for (QToolButton* b : app->window().findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("AUTO") && b->isVisibleTo(&app->window()) && b->menu())
            sheetItems.append({b->menu(), QStringLiteral("Auto Edit\u2026")});
    ASSERT_EQ(sheetItems.size(), toolSheets + 1) << "no AUTO menu";

    int sheets = 0;
    for (const Look& look : Look::builtIn()) {
        SCOPED_TRACE(look.id.toStdString());
        SettingsHub::shared().setLookId(look.id);
        QApplication::processEvents();
        for (const auto& [menu, title] : sheetItems) {
            emit menu->aboutToShow();
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == title)
                    item = a;
            ASSERT_NE(item, nullptr) << title.toStdString();
            const QWidgetList before = QApplication::topLevelWidgets();
            item->trigger();
            // The sheet: on the timeline, or a window of its own.
            QPointer<QWidget> sheet;
            waitUntil(
                [&] {
                    sheet = app->view().compact()->timeline()->sheet();
                    if (sheet && sheet->isVisible())
                        return true;
                    sheet = nullptr;
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (!before.contains(w) && w->isVisible() && !qobject_cast<QMenu*>(w))
                            sheet = w;
                    return sheet != nullptr;
                },
                2000);
            if (!sheet)
                continue; // an item that opens no sheet (a panel answered by the fakes)
            ++sheets;
            QApplication::processEvents();
            const QList<Faint> faint = faintTexts(sheet, look);
            EXPECT_TRUE(faint.isEmpty())
                << title.toStdString() << ": " << faint.size() << " texts do not read:" << describe(faint);
            // Closed as the user does.
            QAbstractButton* close = nullptr;
            for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
                if (b->isVisible()
                    && (b->text() == QStringLiteral("Cancel") || b->text() == QStringLiteral("Close")))
                    close = b;
            if (close)
                close->click();
            else
                QTest::keyClick(sheet, Qt::Key_Escape);
            QApplication::processEvents();
            ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }, 2000))
                << title.toStdString() << " did not close";
        }
    }
    EXPECT_GE(sheets, 3 * int(Look::builtIn().size())) << "the sheets were not found";
}

} // namespace

} // namespace tx::test
