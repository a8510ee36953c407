// Each published value of the editor model and of its viewport and interaction state notifies its
// own signal, so a view repaints only for what it shows: above all, playback moves the playhead
// clock and nothing else, and the model does not repeat what its parts announce.
#include "editor/interaction.h"
#include "editor/playhead_clock.h"
#include "editor/viewport.h"
#include "support/editor_fixture.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tx::test {
namespace {

struct SignalCase {
    // Becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    std::function<void(EditorModel&, ManualScheduler&)> act; // runs with every signal watched
    std::set<std::string> expected; // signals of the model and its parts emitted at least once, no others
    // Kept apart from expected because the clock ticks during playback and drags, when the model
    // itself stays silent.
    bool movesClock = false;
    std::function<void(EditorModel&)> prepare = nullptr; // runs before the signals are watched
};

// GoogleTest finds this function by argument type and prints the case by name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelSignals : public EditorFixture, public ::testing::WithParamInterface<SignalCase> {
protected:
    void SetUp() override
    {
        // The cases rely on this project: the times 2 and 3 lie within it and are not clamped, and
        // track 2 has a first clip to edit and select.
        makeReadyWith(sample()); // duration 8 s
    }

    // Connects a counter to each signal under test. It is called after prepare, so whatever the
    // preparation emits is not counted.
    void watch()
    {
        // Fits signals of EditorModel without arguments. The name is kept as a pointer, which is
        // fine for the string literals passed here.
        const auto spy = [this](const char* name, void (EditorModel::*signal)()) {
            QObject::connect(model.get(), signal, [this, name] { ++emitted[name]; });
        };
        // Makes the same counter for the viewport and interaction signals, which belong to other
        // objects and so do not fit the member pointer that spy takes.
        const auto count = [this](const char* name) { return [this, name] { ++emitted[name]; }; };
        spy("document", &EditorModel::documentChanged);
        spy("fileState", &EditorModel::fileStateChanged);
        spy("history", &EditorModel::historyChanged);
        spy("selection", &EditorModel::selectionChanged);
        spy("playhead", &EditorModel::playheadChanged);
        spy("transport", &EditorModel::transportChanged);
        spy("tools", &EditorModel::toolsChanged);
        spy("status", &EditorModel::statusChanged);
        spy("media", &EditorModel::mediaChanged);
        spy("showCredits", &EditorModel::showCreditsChanged);
        QObject::connect(&model->viewport(), &Viewport::changed, count("viewport"));
        QObject::connect(&model->interaction(), &Interaction::ghostChanged, count("ghost"));
        QObject::connect(&model->interaction(), &Interaction::hotChanged, count("hot"));
        QObject::connect(&model->clock(), &PlayheadClock::tChanged, [this] { ++clockTicks; });
    }

    // Reduces the counts to names: a case states which signals were emitted, not how often, so two
    // setters that share a signal need no exact number.
    std::set<std::string> emittedNames() const
    {
        std::set<std::string> names;
        for (const auto& [name, count] : emitted)
            if (count > 0)
                names.insert(name);
        return names;
    }

    std::map<std::string, int> emitted;
    int clockTicks = 0;
};

TEST_P(ModelSignals, EachChangeNotifiesOnlyItsOwnSignal)
{
    const SignalCase& c = GetParam();
    if (c.prepare)
        c.prepare(*model);
    watch();
    c.act(*model, scheduler);
    // Comparing whole sets fails on a missing signal as well as on an extra one, and the extra one
    // is what would make unrelated views repaint.
    EXPECT_EQ(emittedNames(), c.expected);
    EXPECT_EQ(clockTicks > 0, c.movesClock);
}

// In playbackTicks the togglePlay() sits in prepare, so its transport signal goes unseen and half
// a second of ticks must leave the set empty. In pause the first toggle is hidden the same way and
// the second one is measured.
INSTANTIATE_TEST_SUITE_P(EditorModel, ModelSignals,
    ::testing::Values(SignalCase {"playbackTicks", [](EditorModel&, ManualScheduler& s) { s.advance(0.5); },
                          {}, true, [](EditorModel& m) { m.togglePlay(); }},
        SignalCase {"pause", [](EditorModel& m, ManualScheduler&) { m.togglePlay(); }, {"transport"}, false,
            [](EditorModel& m) { m.togglePlay(); }},
        SignalCase {"scrubDrag", [](EditorModel& m, ManualScheduler&) { m.dragPlayhead(3); }, {}, true},
        SignalCase {"scrubEnds",
            [](EditorModel& m, ManualScheduler&) {
                // The drag alone emits no signal of the model, as scrubDrag shows, so the playhead
                // signal expected here comes from endScrub().
                m.dragPlayhead(3);
                m.endScrub();
            },
            {"playhead"}, true},
        SignalCase {"playheadWhilePaused", [](EditorModel& m, ManualScheduler&) { m.setPlayhead(2); },
            {"playhead"}, true},
        SignalCase {"loop", [](EditorModel& m, ManualScheduler&) { m.setLoop(true); }, {"transport"}},
        SignalCase {"edit",
            [](EditorModel& m, ManualScheduler&) {
                (void)m.update(m.project().tracks[2].clips[0].id, [](Clip& c) { c.muted = true; });
            },
            // The still picture is drawn again with an exact seek to the playhead.
            {"document", "history", "fileState", "playhead"}, true},
        SignalCase {"zoomAndScroll",
            [](EditorModel& m, ManualScheduler&) {
                // Both calls reach the viewport directly. The model must not pass the change on as
                // a signal of its own, or views that do not depend on zoom would repaint.
                m.viewport().zoom(2, 1.0);
                m.viewport().setTrackScale(1.5);
            },
            {"viewport"}},
        SignalCase {"selection",
            [](EditorModel& m, ManualScheduler&) {
                // Clips and cuts are two parts of one selection and share its signal; selecting is
                // no edit, so document and history must stay out of the set.
                m.setSelection(Selection::clip(m.project().tracks[2].clips[0].id));
                m.setSelectedCuts({});
            },
            {"selection"}},
        SignalCase {"tools",
            [](EditorModel& m, ManualScheduler&) {
                m.setSnapping(false);
                // Blade mode is stored in the interaction object but announced through
                // toolsChanged of the model, like snapping, so a tool bar needs one connection.
                m.interaction().setBladeMode(true);
            },
            {"tools"}},
        SignalCase {"status", [](EditorModel& m, ManualScheduler&) { m.setStatus(QStringLiteral("Hi.")); },
            {"status"}},
        SignalCase {"media",
            [](EditorModel& m, ManualScheduler&) {
                // Three sources of media state share one signal, which says that something about
                // the media changed but not what.
                m.bumpMediaVersion();
                m.setOffline({});
                m.setConversions({});
            },
            {"media"}},
        SignalCase {"fileState",
            [](EditorModel& m, ManualScheduler&) {
                // The location and the dirty flag are announced together. Giving the project a
                // file changes nothing in it, so document must not be emitted.
                m.setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/a.tavrix")));
                m.setDirty(false);
            },
            {"fileState"}},
        SignalCase {"ghost",
            [](EditorModel& m, ManualScheduler&) {
                // The ghost belongs to the interaction and not to the project, so showing one
                // leaves document, history and playhead silent.
                m.interaction().setGhost(Ghost {2, 1, 1});
            },
            {"ghost"}},
        SignalCase {
            "credits", [](EditorModel& m, ManualScheduler&) { m.setShowCredits(true); }, {"showCredits"}},
        SignalCase {"hot", [](EditorModel& m, ManualScheduler&) { m.interaction().setHot(true); }, {"hot"}}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tx::test
