/*
 * Builds the look tools' menus as plain data, with the commands bound into closures that run when
 * an entry is chosen. The closures keep a bare pointer to the document, so it must outlive the
 * entries built from it. Command results are dropped on purpose, since the commands report to the
 * user themselves.
 */
#include "tools/looks/look_menus.h"

#include "tools/looks/look_commands.h"

namespace tx {

namespace {

LookMenuEntry entry(const QString& title, std::function<void()> action)
{
    return LookMenuEntry {title, std::move(action), {}};
}

LookMenuEntry sub(const QString& title, QList<LookMenuEntry> items)
{
    return LookMenuEntry {title, {}, std::move(items)};
}

// The empty title is what makes isDivider() true, so real entries and submenus need a title.
LookMenuEntry divider()
{
    return {};
}

} // namespace

QList<LookMenuEntry> retouchMenuItems(EditorDocument& model)
{
    EditorDocument* m = &model;
    QList<LookMenuEntry> items;
    // The name is captured by value, so the closure does not depend on the loop variable.
    for (const QString& name : retouchPresetNames())
        items << entry(name, [m, name] { (void)applyRetouch(*m, name, false); });
    QList<LookMenuEntry> every;
    // Takes the first four names, so the order of retouchPresetNames() decides which presets can
    // go on every clip.
    for (const QString& name : retouchPresetNames().mid(0, 4))
        every << entry(name, [m, name] { (void)applyRetouch(*m, name, true); });
    items << divider() << sub(QStringLiteral("Put on Every Clip"), every) << divider()
          << entry(QStringLiteral("Remove Retouch from This Clip"), [m] { (void)removeRetouch(*m, false); })
          << entry(QStringLiteral("Remove Retouch from Every Clip"), [m] { (void)removeRetouch(*m, true); });
    return items;
}

QList<LookMenuEntry> reframeMenuItems(const ReframeActions& r)
{
    QList<LookMenuEntry> items;
    // The functions are copied out of r, which need not outlive this call. They have to be set by
    // the time an entry is chosen, because calling an empty std::function throws
    // std::bad_function_call.
    items << entry(QStringLiteral("Reframe This Clip"), [f = r.reframe] { f(false); })
          << entry(QStringLiteral("Reframe Every Clip in This Sequence"), [f = r.reframe] { f(true); })
          << divider();
    // The shape text is both shown in the title and passed to makeVersion, so rewording it here
    // changes the command's argument too.
    for (const QString& shape :
        {QStringLiteral("Vertical 9:16"), QStringLiteral("Square 1:1"), QStringLiteral("Portrait 4:5")})
        items << entry(QStringLiteral("Make a %1 Version (new tab)").arg(shape),
            [f = r.makeVersion, shape] { f(shape); });
    items << divider() << entry(QStringLiteral("Auto Reframe Options\u2026"), r.showOptions);
    return items;
}

QList<LookMenuEntry> blurFillMenuItems(EditorDocument& model)
{
    EditorDocument* m = &model;
    QList<LookMenuEntry> styles;
    for (const QString& style : fillStyleNames())
        styles << entry(style, [m, style] { (void)fillBlackBars(*m, false, style); });
    // The first two entries pass no style and get the default of fillBlackBars, "Blur Fill". The
    // style submenu works on the selected clip only.
    return {
        entry(QStringLiteral("Fill the Bars on This Clip"), [m] { (void)fillBlackBars(*m, false); }),
        entry(QStringLiteral("Fill the Bars on Every Clip"), [m] { (void)fillBlackBars(*m, true); }),
        sub(QStringLiteral("Fill Style for This Clip"), styles),
        divider(),
        entry(QStringLiteral("Remove the Fill from This Clip"), [m] { (void)removeBlurFill(*m, false); }),
        entry(QStringLiteral("Remove the Fill from Every Clip"), [m] { (void)removeBlurFill(*m, true); }),
    };
}

QList<LookMenuEntry> lookToolsMenuItems(EditorDocument& model, const ReframeActions& reframe)
{
    return {
        sub(QStringLiteral("Retouch Faces"), retouchMenuItems(model)),
        sub(QStringLiteral("Auto Reframe (follow the person)"), reframeMenuItems(reframe)),
        sub(QStringLiteral("Fill the Black Bars"), blurFillMenuItems(model)),
    };
}

} // namespace tx
