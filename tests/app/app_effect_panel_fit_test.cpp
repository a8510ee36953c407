// A floating effect panel, opened as an Add or a double click opens it, in the composed program,
// offscreen: it opens wide enough for its read-outs and keys, none drawn narrower than it asks to be
// ("Save as My Preset" whole, values uncut). (Before, it opened 380 points wide whatever it held.)
#include "app_driver.h"

#include "ui/panels/panel_kind.h"
#include "ui/panels/panel_manager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

namespace tx::test {

namespace {

class AppEffectPanelFit : public AppDriver { };

TEST_F(AppEffectPanelFit, AnEffectPanelOpensWideEnoughForItsReadoutsAndKeys)
{
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    const std::optional<Clip> solid = model().selectedClip();
    ASSERT_TRUE(solid) << "the menu added no solid";
    // An effect of several parameters with long read-outs.
    EffectInstance fx;
    fx.engine = QStringLiteral("temp");
    fx.presetID = fx.engine;
    ASSERT_TRUE(model().update(solid->id, [&](Clip& c) { c.effects.append(fx); }).changed);
    app->panels().open(PanelKind::effect(solid->id, fx.id));
    QWidget* panel = app->panels().panel(PanelKind::effect(solid->id, fx.id));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(panel->width(), panel->layout()->sizeHint().width())
        << "the panel is narrower than its content";
    QStringList cut;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const bool keyOrText = qobject_cast<QAbstractButton*>(w)
            || (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->wordWrap());
        if (keyOrText && w->width() < w->minimumSizeHint().width())
            cut << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                    + (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                         : qobject_cast<QLabel*>(w)->text());
    }
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join(QStringLiteral("; ")).toStdString();
}

} // namespace

} // namespace tx::test
