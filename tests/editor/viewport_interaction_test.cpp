// The viewport and the interaction state announce their own values on their own signals, so a view
// watches one of them without the model; the model repeats only the blade tool, in toolsChanged
// beside the snapping switch.
#include "editor/interaction.h"
#include "editor/viewport.h"
#include "support/editor_fixture.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tx::test {
namespace {

// Records by name which signals fired, whoever sent them, so that one call can be compared with
// the full set it should cause: a surplus signal fails as well as a missing one.
class PartSignals : public EditorFixture {
protected:
    void SetUp() override
    {
        // The model has to exist before its parts can be watched.
        makeReadyWith(sample());
        const auto spy = [this](const auto* sender, auto signal, const char* name) {
            // The slot takes no arguments, so it fits signals of any signature. It keeps only the
            // pointer to the name, so names must be string literals.
            QObject::connect(sender, signal, [this, name] { emitted.insert(name); });
        };
        spy(&model->viewport(), &Viewport::changed, "viewport");
        spy(&model->interaction(), &Interaction::ghostChanged, "ghost");
        spy(&model->interaction(), &Interaction::bladeModeChanged, "blade");
        spy(&model->interaction(), &Interaction::hotChanged, "hot");
        spy(model.get(), &EditorModel::toolsChanged, "model.tools");
        spy(model.get(), &EditorModel::documentChanged, "model.document");
        spy(model.get(), &EditorModel::playheadChanged, "model.playhead");
        spy(model.get(), &EditorModel::statusChanged, "model.status");
    }

    // Being a set, it ignores order and repeats: a signal sent twice looks like one sent once.
    std::set<std::string> emitted;
};

TEST_F(PartSignals, EachValueReachesItsOwnSignalOnly)
{
    const struct {
        const char* name;
        std::function<void(EditorModel&)> act;
        std::set<std::string> expected;
    } cases[] = {
        {"zoom", [](EditorModel& m) { m.viewport().zoom(2); }, {"viewport"}},
        {"fit", [](EditorModel& m) { m.viewport().fitProject(); }, {"viewport"}},
        {"trackScale", [](EditorModel& m) { m.viewport().setTrackScale(1.5); }, {"viewport"}},
        {"width", [](EditorModel& m) { m.viewport().setTimelineWidth(400); }, {}},
        {"ghost",
            [](EditorModel& m) {
                m.interaction().setGhost(Ghost {1, 2, 3});
            },
            {"ghost"}},
        {"blade", [](EditorModel& m) { m.interaction().setBladeMode(true); }, {"blade", "model.tools"}},
        {"hot", [](EditorModel& m) { m.interaction().setHot(true); }, {"hot"}},
        {"dragMedia", [](EditorModel& m) { m.interaction().setDragMedia(MediaItem {}); }, {}},
    };
    // The cases share one model and only the record is cleared, so state carries over: the blade
    // is still on when hot is set.
    for (const auto& c : cases) {
        emitted.clear();
        c.act(*model);
        EXPECT_EQ(emitted, c.expected) << c.name;
    }
    // Width and drag media announce nothing, so an empty record would also fit a setter that did
    // nothing; reading the values back rules that out.
    EXPECT_TRUE(model->interaction().hot());
    EXPECT_TRUE(model->interaction().dragMedia().has_value());
    EXPECT_DOUBLE_EQ(model->viewport().timelineWidth(), 400);
}

} // namespace
} // namespace tx::test
