#include "app_fixture.h"

#include "hook_list.h"

#include "audio/audio_edit_hooks.h"
#include "editor/editor_model.h"
#include "ui/panels/panel_manager.h"
#include "ui/window/main_view.h"

#include <QSet>
#include <functional>

namespace tx::test {

namespace {

// Small stand-ins for hook structs. AddedLater is Complete with one more member that its list
// does not name, as happens when a member is added to a struct and forgotten: the walk must show
// it as an unconnected hook, and the composition test below then fails on it.
struct Complete {
    using Show = std::function<void()>;
    struct Nested {
        int x = 0;
    };
    std::function<void()> action;
    int* fallback = nullptr;
    Nested nested;
    QString text;
    template <class V> friend void hookMembers(V& v, const Complete& h)
    {
        v.req("action", h.action);
        v.opt("fallback", h.fallback);
        v.part("nested", h.nested);
        v.opt("text", h.text);
    }
};

struct AddedLater {
    std::function<void()> action;
    int* fallback = nullptr;
    Complete::Nested nested;
    QString text;
    std::function<bool()> added;
    template <class V> friend void hookMembers(V& v, const AddedLater& h)
    {
        v.req("action", h.action);
        v.opt("fallback", h.fallback);
        v.part("nested", h.nested);
        v.opt("text", h.text);
    }
};

static_assert(memberCount<Complete>() == 4);
static_assert(memberCount<AddedLater>() == 5);
static_assert(memberCount<Complete::Nested>() == 1);

QStringList unconnected(const HookList& list)
{
    QStringList out;
    for (const HookState& state : list.states())
        if (!state.connected)
            out.append(state.hook);
    return out;
}

TEST(HookList, AWalkShowsUnsetAndUnlistedMembersAsUnconnected)
{
    Complete set;
    set.action = [] {};
    AddedLater later;
    later.action = [] {};
    later.added = [] { return true; }; // set, but no list names it

    HookList list;
    list.walk(QStringLiteral("Complete"), set);
    list.walk(QStringLiteral("Unset"), Complete {});
    list.walk(QStringLiteral("AddedLater"), later);
    EXPECT_EQ(unconnected(list),
        QStringList({QStringLiteral("Unset.action"), QStringLiteral("AddedLater.<unlisted members>")}));
    // Only req members are hooks; opt and part members only count toward the list's length.
    QStringList names;
    for (const HookState& state : list.states())
        names.append(state.hook);
    EXPECT_EQ(names,
        QStringList({QStringLiteral("Complete.action"), QStringLiteral("Unset.action"),
            QStringLiteral("AddedLater.action"), QStringLiteral("AddedLater.<unlisted members>")}));
}

class AppComposition : public AppFixture { };

// Each hook struct's own member list is walked, so a member added to a struct fails here whether it
// is left out of the list ("Struct.<unlisted members>") or listed as req and not connected.
TEST_F(AppComposition, EveryHookIsConnected)
{
    QSet<QString> names;
    for (const App::HookState& hook : app->hooks()) {
        EXPECT_TRUE(hook.connected) << hook.hook.toStdString() << " is not connected";
        EXPECT_FALSE(names.contains(hook.hook)) << hook.hook.toStdString() << " is listed twice";
        names.insert(hook.hook);
    }
    for (const char* hook : {"EditorHooks.importMedia", "TimelineDropServices.dropFiles",
             "TimelineSheets.mixerDock", "InspectorHosts.chooseColor", "WindowServices.chooseMedia",
             "BrowserServices.musicTab", "TopBar::Setup.help", "MainView::Setup.studioStrip",
             "Workspace::Services.animates", "WindowCommands::Hooks.openWindows", "AudioEditHooks.measure",
             "PanelManager::Setup.audioFXBody", "ExportDesktopHooks.reveal", "CoverHooks.faces"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(hook))) << hook;
}

TEST_F(AppComposition, ThePanelOpenersReachThePanelManager)
{
    Project p = app->model().project();
    Clip clip;
    clip.name = QStringLiteral("Shot");
    clip.duration = 3;
    clip.transitionIn
        = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
    p.tracks[0].clips = {clip};
    (void)app->model().edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    app->model().hooks().openTransitionPanel(clip.id);
    EXPECT_EQ(app->panels().openCount(), 1);
    EXPECT_EQ(
        app->panels().title(PanelKind::transition(clip.id)), QStringLiteral("Transition · Cross Dissolve"));
    // The Float buttons inside the panels open panels of the same manager.
    app->panels().setup().hosts.openClipPanel(clip.id);
    EXPECT_EQ(app->panels().openCount(), 2);
    EXPECT_NE(app->panels().panel(PanelKind::clip(clip.id)), nullptr);
    app->panels().closeAll();
}

} // namespace

} // namespace tx::test
