/*
 * Checks how help text is parsed into chapters, sections and paragraphs, with an error string that
 * stays empty on success. One test feeds a well-formed text full of awkward spots, another appends
 * a faulty chapter to a good one and compares the message with its line number, and the last
 * parses the manual that is built in as a resource. The tests share no state, since each parse
 * gets its whole text as an argument.
 */
#include "ui/help/manual/manual_text.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tx {

TEST(ManualText, ReadsChaptersSectionsAndWrappedParagraphs)
{
    // The odd spots pair up with the checks below. A comment over two lines hides a heading, the
    // blanks and carriage return after "First" are cut, id and icon come in either order, and two
    // blank lines make one paragraph break. A backslash keeps "#" and "id:" as plain text, and a
    // comment between two lines does not split their paragraph.
    const QString text = QString::fromUtf8("<!-- for writers\n"
                                           "# not a chapter -->\n"
                                           "# First  \r\n"
                                           "id: one\n"
                                           "icon: bolt.fill\n"
                                           "\n"
                                           "## Beginner · Steps\n"
                                           "A paragraph wrapped\n"
                                           "  over two lines.\n"
                                           "\n"
                                           "\n"
                                           "\\# starts with a hash\n"
                                           "<!-- inside a section -->\n"
                                           "\\id: not a field\n"
                                           "## Empty\n"
                                           "# Second\n"
                                           "icon: cpu\n"
                                           "id: two\n"
                                           "## Notes\n"
                                           "Last line without a line feed");
    const ManualText::Parsed parsed = ManualText::parse(text);
    EXPECT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.chapters.size(), 2);
    const TXChapter& first = parsed.chapters[0];
    EXPECT_EQ(first.id, "one");
    EXPECT_EQ(first.title, "First");
    EXPECT_EQ(first.icon, "bolt.fill");
    ASSERT_EQ(first.sections.size(), 2);
    EXPECT_EQ(first.sections[0].heading, QString::fromUtf8("Beginner · Steps"));
    EXPECT_EQ(first.sections[0].paragraphs,
        QStringList({"A paragraph wrapped over two lines.", "# starts with a hash id: not a field"}));
    EXPECT_EQ(first.sections[1].heading, "Empty");
    EXPECT_TRUE(first.sections[1].paragraphs.isEmpty());
    const TXChapter& second = parsed.chapters[1];
    EXPECT_EQ(second.id, "two");
    EXPECT_EQ(second.icon, "cpu");
    ASSERT_EQ(second.sections.size(), 1);
    EXPECT_EQ(second.sections[0].paragraphs, QStringList({"Last line without a line feed"}));
}

TEST(ManualText, StructuralFaultsNameTheirLineAndKeepTheChaptersBefore)
{
    const QString good = QStringLiteral("# Good\nid: good\nicon: star\n## S\nText\n");
    const struct {
        const char* text; // after one good chapter of five lines
        const char* error;
    } cases[] = {
        {"# T\nid: t\nicon: i\nText before a section\n", "line 9: text before the first section"},
        {"# T\nicon: i\n## S\n# U\n",
            "line 9: the chapter before this line needs a title, an id and an icon"},
        {"# T\nid: t\n## S\nText\n",
            "line 10: the chapter before this line needs a title, an id and an icon"},
        {"# T\nid: good\nicon: i\n## S\n", "line 10: the chapter id \"good\" is used twice"},
        {"# T\nid: t\nid: u\n", "line 8: a second \"id:\" in one chapter"},
        {"# T\nid: t\nicon: i\n## S\n<!-- never closed\nText\n", "line 12: a comment is not closed with -->"},
    };
    for (const auto& c : cases) {
        const ManualText::Parsed parsed = ManualText::parse(good + QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.error)) << c.text;
        // Stops here on an empty list, because front() below needs an element.
        ASSERT_FALSE(parsed.chapters.isEmpty()) << c.text;
        EXPECT_EQ(parsed.chapters.front().id, "good");
    }
    EXPECT_EQ(
        ManualText::parse(QStringLiteral("## S\n")).error, "line 1: a section before the first chapter");
    EXPECT_EQ(ManualText::parse(QStringLiteral("Words\n")).error, "line 1: text before the first section");
}

// The text writers keep in resources/help is read whole: every chapter complete, the hardware
// chapter last with its first section left for the report.
TEST(ManualText, TheBuiltInManualReadsWithoutAFault)
{
    QFile file(QStringLiteral(":/help/manual.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ManualText::Parsed parsed = ManualText::parse(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.chapters, ManualText::builtIn());
    // A fixed count, so adding or removing a chapter in the manual means changing this number too.
    ASSERT_EQ(parsed.chapters.size(), 50);
    const TXChapter& mac = parsed.chapters.back();
    EXPECT_EQ(mac.id, "mac");
    ASSERT_FALSE(mac.sections.isEmpty());
    EXPECT_TRUE(mac.sections.front().paragraphs.isEmpty());
}

} // namespace tx
