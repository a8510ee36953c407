// The document's text written a clip at a time into one buffer reserved from the last document's
// length: whatever was written before (a longer document, a shorter one, none), the text is the
// sorted style's text of the project's tree, byte for byte.
#include "model/document_json.h"

#include "document_fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace tx {
namespace {

// The full project with its clips repeated until the timeline holds `clips` of them, each one a
// little later than the last and every few with a name the writer must escape.
Project projectOfClips(int clips)
{
    Project p = test::fullProject();
    const QList<Clip> pattern = p.tracks[1].clips + p.tracks[2].clips;
    QList<Clip> list;
    list.reserve(clips);
    for (int i = 0; i < clips; ++i) {
        Clip c = pattern[i % pattern.size()];
        c.id = QUuid::createUuid();
        c.start = i * 0.5;
        if (i % 7 == 0)
            c.name = QStringLiteral("take %1 \"best\" \\ ü\n").arg(i);
        list.append(c);
    }
    p.tracks[2].clips = list;
    return p;
}

TEST(DocumentEncoding, EveryLengthAfterEveryOtherIsTheTreesText)
{
    std::map<int, Project> projects;
    std::map<int, QByteArray> expected;
    for (const int clips : {2000, 3, 500, 0}) {
        projects[clips] = projectOfClips(clips);
        expected[clips] = dumpJson(toJson(projects[clips]), JsonStyle::sortedPretty);
    }
    // Long after none, short after long (more room than needed), long after short (the buffer
    // grows), and a second save of the same document.
    for (const int clips : {2000, 3, 500, 0, 2000, 2000}) {
        SCOPED_TRACE(clips);
        EXPECT_EQ(encodeDocument(projects[clips]), expected[clips]);
    }
}

} // namespace
} // namespace tx
