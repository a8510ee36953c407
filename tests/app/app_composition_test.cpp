#include "app_fixture.h"

#include "audio/audio_edit_hooks.h"
#include "editor/editor_model.h"
#include "ui/panels/panel_manager.h"
#include "ui/window/main_view.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cstring>
#include <iostream>

using namespace tx;
using namespace tx::test;

namespace {

// The std::function members of a struct declared in a header, read from the source as it is, so a
// member added later without a connection is found.
QStringList functionMembers(const QString& header, const QString& structName)
{
    QFile file(QStringLiteral(TX_SOURCE_DIR "/") + header);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read %1>").arg(header)};
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QRegularExpression(QStringLiteral("struct\\s+%1\\s*\\{").arg(structName)));
    if (start < 0)
        return {QStringLiteral("<no struct %1 in %2>").arg(structName, header)};
    // The struct's body: up to the brace that closes it.
    int depth = 0, end = text.indexOf(QLatin1Char('{'), start);
    for (int i = end; i < text.size(); ++i) {
        depth += text[i] == QLatin1Char('{') ? 1 : text[i] == QLatin1Char('}') ? -1 : 0;
        if (depth == 0) {
            end = i;
            break;
        }
    }
    const QString body = text.mid(start, end - start);
    QStringList members;
    int at = 0;
    while ((at = body.indexOf(QStringLiteral("std::function<"), at)) >= 0) {
        int i = at + int(strlen("std::function<")), open = 1;
        for (; i < body.size() && open > 0; ++i)
            open += body[i] == QLatin1Char('<') ? 1 : body[i] == QLatin1Char('>') ? -1 : 0;
        at = i;
        static const QRegularExpression name(QStringLiteral("^\\s*(\\w+)\\s*(=[^;]*)?;"));
        const QRegularExpressionMatch m = name.match(body.mid(i, 400));
        if (m.hasMatch())
            members.append(m.captured(1));
    }
    return members;
}

class AppComposition : public AppFixture { };

TEST_F(AppComposition, EveryHookIsConnectedOrMarkedPending)
{
    QSet<QString> listed;
    for (const App::HookState& hook : app->hooks()) {
        listed.insert(hook.hook);
        EXPECT_TRUE(hook.connected) << hook.hook.toStdString() << " is neither connected nor pending";
    }
    // Every pending mark names a listed hook, and the list says which features are still to come.
    QStringList features;
    for (const Pending::Mark& mark : app->pending().marks()) {
        EXPECT_TRUE(listed.contains(mark.hook)) << mark.hook.toStdString();
        if (!features.contains(mark.feature))
            features.append(mark.feature);
    }
    std::cout << "Pending features: " << features.join(QStringLiteral(", ")).toStdString() << "\n";
    for (const Pending::Mark& mark : app->pending().marks())
        std::cout << "  " << mark.hook.toStdString() << " -> " << mark.feature.toStdString() << "\n";
}

TEST_F(AppComposition, EveryHookMemberTheHeadersDeclareIsListed)
{
    QSet<QString> listed;
    for (const App::HookState& hook : app->hooks())
        listed.insert(hook.hook);
    const struct {
        const char* header;
        const char* name; // the struct as the headers declare it
        const char* listedAs;
    } structs[] = {
        {"editor/editor_services.h", "EditorHooks", "EditorHooks"},
        {"ui/timeline/timeline_drop_services.h", "TimelineDropServices", "TimelineDropServices"},
        {"ui/timeline/timeline_sheets.h", "TimelineSheets", "TimelineSheets"},
        {"ui/inspector/inspector_hosts.h", "InspectorHosts", "InspectorHosts"},
        {"ui/window/window_services.h", "WindowServices", "WindowServices"},
        {"ui/window/top_bar.h", "Setup", "TopBar::Setup"},
        {"ui/window/main_view.h", "Setup", "MainView::Setup"},
        {"ui/browser/browser_services.h", "BrowserServices", "BrowserServices"},
        {"ui/window/workspace.h", "Services", "Workspace::Services"},
        {"ui/window/window_commands.h", "Hooks", "WindowCommands::Hooks"},
        {"audio/audio_edit_hooks.h", "AudioEditHooks", "AudioEditHooks"},
        {"render/export_queue.h", "ExportDesktopHooks", "ExportDesktopHooks"},
        {"app/wire_cover.h", "CoverHooks", "CoverHooks"},
    };
    for (const auto& s : structs) {
        const QStringList members
            = functionMembers(QString::fromLatin1(s.header), QString::fromLatin1(s.name));
        EXPECT_FALSE(members.isEmpty()) << s.header;
        for (const QString& member : members) {
            const QString hook = QString::fromLatin1(s.listedAs) + QLatin1Char('.') + member;
            EXPECT_TRUE(listed.contains(hook)) << hook.toStdString() << " is not connected by the App";
        }
    }
}

// A hook whose feature is not built says so in the status line of the program's model.
TEST_F(AppComposition, APendingActionSaysSoInTheStatusLine)
{
    EditorModel* model = &app->model();
    Pending pending(model);
    const std::function<void()> action
        = pending.action(QStringLiteral("Some.hook"), QStringLiteral("Some feature"));
    EXPECT_TRUE(pending.isPending(QStringLiteral("Some.hook")));
    action();
    EXPECT_EQ(app->model().status(), Pending::statusText(QStringLiteral("Some feature")));
}

TEST_F(AppComposition, ThePanelOpenersReachThePanelManager)
{
    for (const char* hook : {"EditorHooks.openEffectPanel", "EditorHooks.openTransitionPanel",
             "TimelineDropServices.openClipPanel", "InspectorHosts.openClipPanel",
             "InspectorHosts.openEffectPanel"})
        EXPECT_FALSE(app->pending().isPending(QString::fromLatin1(hook))) << hook;
    Project p = app->model().project();
    Clip clip;
    clip.name = QStringLiteral("Shot");
    clip.duration = 3;
    clip.transitionIn
        = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
    p.tracks[0].clips = {clip};
    (void)app->model().edit(QString(), noTracks(), [&](Project& q) { q = p; });
    app->model().hooks().openTransitionPanel(clip.id);
    EXPECT_EQ(app->panels().openCount(), 1);
    EXPECT_EQ(
        app->panels().title(PanelKind::transition(clip.id)), QStringLiteral("Transition · Cross Dissolve"));
    app->panels().closeAll();
}

} // namespace
