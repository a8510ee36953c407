// The mouse wheel in the composed program, offscreen: rolled over every kind of setting in the
// docked Adjustments, a clip's floating panel, the Auto Edit sheet and the docked mixer, it scrolls
// the panel the setting sits in and changes neither the document nor the setting. (Before, a
// wheel rolled to scroll down the Adjustments turned the clip's blend mode from Normal to Overlay
// once the Blend box passed under the pointer.)
#include "app_driver.h"

#include "ui/auto/auto_edit_sheet.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/composite_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/value_control.h"
#include "ui/panels/panel_kind.h"
#include "ui/panels/panel_manager.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

namespace tx::test {

namespace {

// The kinds of control that hold a setting, and the one number each shows.
struct SettingKind {
    const char* name;
    std::function<bool(const QWidget*)> is;
    std::function<double(const QWidget*)> value;
};

const QList<SettingKind>& settingKinds()
{
    static const QList<SettingKind> kinds {
        {"box", [](const QWidget* w) { return qobject_cast<const QComboBox*>(w) != nullptr; },
            [](const QWidget* w) { return double(static_cast<const QComboBox*>(w)->currentIndex()); }},
        {"spin box", [](const QWidget* w) { return qobject_cast<const QSpinBox*>(w) != nullptr; },
            [](const QWidget* w) { return double(static_cast<const QSpinBox*>(w)->value()); }},
        {"slider",
            [](const QWidget* w) {
                return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
            },
            [](const QWidget* w) { return double(static_cast<const QAbstractSlider*>(w)->value()); }},
        {"value control", [](const QWidget* w) { return qobject_cast<const ValueControl*>(w) != nullptr; },
            [](const QWidget* w) { return static_cast<const ValueControl*>(w)->value(); }},
    };
    return kinds;
}

// One notch of a plain mouse wheel over the middle of `w`, down (toward the user) when `down`.
void wheelNotch(QWidget* w, bool down)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

class AppWheel : public AppDriver {
protected:
    // Every shown setting under `root`, by kind; each kind the panel holds must be there.
    static QList<QPair<const SettingKind*, QWidget*>> settingsUnder(QWidget* root)
    {
        QList<QPair<const SettingKind*, QWidget*>> out;
        for (QWidget* w : root->findChildren<QWidget*>())
            for (const SettingKind& kind : settingKinds())
                if (w->isVisibleTo(root) && kind.is(w))
                    out.append({&kind, w});
        return out;
    }

    // Rolls one notch over each setting under `root`: the document and the setting stay as they
    // were, and `scroll` (when given) moves the way the wheel turned along `along`. `kinds`: the
    // kinds of setting there must be.
    void rollOverEach(QWidget* root, QScrollArea* scroll, Qt::Orientation along, const QStringList& kinds)
    {
        const QList<QPair<const SettingKind*, QWidget*>> settings = settingsUnder(root);
        QStringList found;
        for (const auto& [kind, control] : settings)
            if (!found.contains(QString::fromUtf8(kind->name)))
                found.append(QString::fromUtf8(kind->name));
        for (const QString& k : kinds)
            EXPECT_TRUE(found.contains(k)) << "no " << k.toStdString() << " to roll over";
        QScrollBar* bar = !scroll   ? nullptr
            : along == Qt::Vertical ? scroll->verticalScrollBar()
                                    : scroll->horizontalScrollBar();
        if (bar) {
            ASSERT_GT(bar->maximum(), 0) << "the panel has nothing to scroll";
        }
        for (const auto& [kind, control] : settings) {
            SCOPED_TRACE(std::string(kind->name) + " " + control->metaObject()->className() + " "
                + control->accessibleName().toStdString());
            if (scroll)
                scroll->ensureWidgetVisible(control, 0, 0);
            ASSERT_FALSE(control->hasFocus());
            const Project before = model().project();
            const double value = kind->value(control);
            const int at = bar ? bar->value() : 0;
            const bool down = !bar || at < bar->maximum();
            wheelNotch(control, down);
            EXPECT_EQ(kind->value(control), value) << "the wheel changed the setting";
            EXPECT_TRUE(model().project() == before) << "the wheel changed the document";
            if (bar) {
                EXPECT_EQ(bar->value() > at, down) << "the panel did not scroll (at " << at << ")";
            }
        }
    }

    // A grey solid on the timeline, selected.
    Clip addSolid()
    {
        choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
        const std::optional<Clip> solid = model().selectedClip();
        EXPECT_TRUE(solid && solid->kind == Clip::ClipKind::color) << "the menu added no solid";
        return solid.value_or(Clip());
    }
};

TEST_F(AppWheel, TheWheelOverTheAdjustmentsScrollsThemAndChangesNoSetting)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Clip solid = addSolid();
    InspectorView* inspector = app->view().compact()->inspector();
    ASSERT_TRUE(waitUntil([&] { return inspector->adjustments() && inspector->scroll(); }, 5000));
    QScrollArea* scroll = inspector->scroll();
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 5000))
        << "the Adjustments do not scroll at the window's size";
    // The tester's case first: the Blend box of the Compositing section.
    auto* composite = qobject_cast<CompositeSection*>(
        inspector->adjustments()->section(ClipAdjustments::Section::composite));
    ASSERT_TRUE(composite);
    ASSERT_EQ(model().clip(solid.id)->blend, BlendMode::normal);
    scroll->ensureWidgetVisible(composite->blend());
    for (int i = 0; i < 12; ++i)
        wheelNotch(composite->blend(), true);
    EXPECT_EQ(model().clip(solid.id)->blend, BlendMode::normal);
    EXPECT_EQ(composite->blend()->currentIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(
        rollOverEach(inspector->adjustments(), scroll, Qt::Vertical, {"box", "value control"}));

    // With nothing selected, the project's boxes.
    model().setSelection(Selection::none());
    ASSERT_TRUE(waitUntil([&] { return !inspector->adjustments(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(rollOverEach(inspector, nullptr, Qt::Vertical, {"box"}));
}

TEST_F(AppWheel, TheWheelOverAClipPanelScrollsItAndChangesNoSetting)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const Clip solid = addSolid();
    app->panels().open(PanelKind::clip(solid.id));
    QWidget* panel = app->panels().panel(PanelKind::clip(solid.id));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // Short enough that its adjustments scroll.
    panel->resize(panel->width(), std::max(panel->minimumHeight(), 360));
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 5000));
    ASSERT_NO_FATAL_FAILURE(rollOverEach(scroll->widget(), scroll, Qt::Vertical, {"box", "value control"}));
}

TEST_F(AppWheel, TheWheelOverTheAutoEditSheetChangesNoChoice)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QToolButton* autoKey = nullptr;
    for (QToolButton* b : app->window().findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("AUTO") && b->isVisibleTo(&app->window()))
            autoKey = b;
    ASSERT_TRUE(autoKey && autoKey->menu());
    emit autoKey->menu()->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : autoKey->menu()->actions())
        if (a->text() == QStringLiteral("Auto Edit…"))
            item = a;
    ASSERT_TRUE(item);
    item->trigger();
    AutoEditSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (AutoEditSheet* s : app->window().findChildren<AutoEditSheet*>())
                if (s->isVisible())
                    sheet = s;
            return sheet != nullptr;
        },
        5000));
    // Choices the wheel would move either way.
    sheet->lengthPicker()->setCurrentIndex(2);
    sheet->countStepper()->setValue(5);
    ASSERT_NO_FATAL_FAILURE(rollOverEach(sheet, nullptr, Qt::Vertical, {"box", "spin box"}));
    EXPECT_EQ(sheet->makeButton()->text(), QStringLiteral("Make 5 Edits"));
}

TEST_F(AppWheel, TheWheelOverTheDockedMixerMovesItsStripsAndChangesNoSetting)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // More channels than the dock shows at once.
    (void)model().edit(QStringLiteral("Add tracks"), wholeDocument(), [](Project& p) {
        for (int i = 3; i <= 16; ++i) {
            Track t;
            t.kind = TrackKind::audio;
            t.name = QStringLiteral("Audio %1").arg(i);
            t.volume = 0.5;
            t.pan = 0.25;
            p.tracks.append(t);
        }
    });
    TimelinePanel* timeline = app->view().compact()->timeline();
    if (!timeline->mixerDock())
        timeline->setMixerDocked(true);
    QWidget* dock = timeline->mixerDock();
    ASSERT_TRUE(dock);
    QScrollArea* strips = dock->findChild<QScrollArea*>();
    ASSERT_TRUE(strips);
    ASSERT_TRUE(waitUntil([&] { return strips->horizontalScrollBar()->maximum() > 0; }, 5000))
        << "the strips fit the dock: nothing to move";
    // A plain wheel turns up and down; over the strips it moves them sideways.
    ASSERT_NO_FATAL_FAILURE(rollOverEach(strips->widget(), strips, Qt::Horizontal, {"value control"}));
}

} // namespace

} // namespace tx::test
