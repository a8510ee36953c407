// The document's text written a clip at a time into one buffer reserved from the last document's
// length: whatever was written before (a longer document, a shorter one, none), the text is the
// sorted style's text of the project's tree, byte for byte.
#include "model/document_json.h"

#include "document_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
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

// Streamed, the same text arrives in pieces of about a mebibyte, whichever document was written
// before; a receiver that wants no more stops the writer at once.
TEST(DocumentEncoding, StreamedTextIsTheSameTextInBoundedPieces)
{
    for (const int clips : {0, 3, 2000, 12000}) {
        SCOPED_TRACE(clips);
        const Project p = projectOfClips(clips);
        const QByteArray whole = encodeDocument(p);
        QByteArray joined;
        QList<qsizetype> sizes;
        ASSERT_TRUE(streamDocument(p, [&](QByteArrayView piece) {
            joined.append(piece);
            sizes.append(piece.size());
            return true;
        }));
        EXPECT_EQ(joined, whole);
        // A piece is handed on once a list element takes it past a mebibyte: never much more, and
        // only the last is shorter.
        constexpr qsizetype mebibyte = qsizetype(1) << 20;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            EXPECT_LE(sizes[i], mebibyte + 64 * 1024) << "piece " << i;
            if (i + 1 < sizes.size()) {
                EXPECT_GE(sizes[i], mebibyte) << "piece " << i;
            }
        }
        if (clips == 12000) {
            EXPECT_GE(sizes.size(), 4);
        }
    }

    const Project longer = projectOfClips(12000);
    int calls = 0;
    EXPECT_FALSE(streamDocument(longer, [&](QByteArrayView) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(DocumentEncoding, AValueThatCannotBeStreamedFails)
{
    Project p = projectOfClips(3000);
    p.tracks[2].clips[2500].volume.value = std::numeric_limits<double>::infinity();
    qsizetype handed = 0;
    EXPECT_THROW(streamDocument(p,
                     [&](QByteArrayView piece) {
                         handed += piece.size();
                         return true;
                     }),
        JsonError);
    EXPECT_GT(handed, 0); // the clips before it were already on their way
    EXPECT_FALSE(Project::encodeTo(p, [](QByteArrayView) { return true; }));
}

} // namespace
} // namespace tx
