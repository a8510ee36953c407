/*
 * Pins down the manual's text and the functions that work on it: chapter order and uniqueness, the
 * level tags split off headings, search, and the web page with its export. The last chapter, about
 * the computer, is built from a report and is checked with made-up lines; the web page prints the
 * other 49. The export runs through replaceable callbacks for the save panel, the reveal and the
 * alert, so that success, cancelling and failure can be played through without a dialog.
 */
#include "ui/help/manual/tx_manual.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// Holds an ampersand and double quotes on purpose, to exercise the escaping of the address in the
// page.
const QUrl site(QStringLiteral("https://maker.example/?a=1&b=\"2\""));

QList<TXChapter> fixed()
{
    QList<TXChapter> all = TXManual::chapters();
    // The last chapter is the one about the computer, which starts with a report; without it 49
    // chapters remain.
    all.removeLast();
    return all;
}

} // namespace

TEST(Manual, FiftyChaptersInOrderWithTheMenuTargets)
{
    const QList<TXChapter> all = TXManual::chapters();
    // Stops on a wrong count, because the fixed index 45 below could otherwise run past the end.
    ASSERT_EQ(all.size(), 50);
    EXPECT_EQ(all.front().id, "start");
    EXPECT_EQ(all.back().id, "mac");
    EXPECT_EQ(all[45].id, "keys");
    EXPECT_EQ(all[45].title, "Keyboard shortcuts");
    for (const char* id : {"start", "new", "keys", "mac"})
        EXPECT_TRUE(TXManual::chapter(QString::fromLatin1(id))) << id;
}

TEST(Manual, IdsHeadingsAndParagraphsAreUniqueAndNothingIsEmpty)
{
    QSet<QString> ids;
    for (const TXChapter& c : fixed()) {
        // Ids serve as link anchors in the web page, so a repeated one would make two links lead
        // to the same section.
        EXPECT_FALSE(ids.contains(c.id)) << c.id.toStdString();
        ids.insert(c.id);
        EXPECT_FALSE(c.sections.isEmpty()) << c.id.toStdString();
        // Starts afresh for each chapter: headings may repeat across the manual but not within a
        // chapter.
        QSet<QString> headings;
        for (const TXSection& s : c.sections) {
            EXPECT_FALSE(headings.contains(s.heading))
                << c.id.toStdString() << ": " << s.heading.toStdString();
            headings.insert(s.heading);
            EXPECT_FALSE(s.paragraphs.isEmpty()) << c.id.toStdString() << ": " << s.heading.toStdString();
            // A set drops repeats, so equal sizes mean that no paragraph occurs twice in this
            // section.
            EXPECT_EQ(QSet<QString>(s.paragraphs.begin(), s.paragraphs.end()).size(), s.paragraphs.size())
                << c.id.toStdString() << ": " << s.heading.toStdString();
        }
    }
}

TEST(Manual, MacChapterListsTheReportFirst)
{
    // A made-up report keeps the result the same on every machine. Its lines become the first
    // section's paragraphs unchanged, with three further sections after it.
    const TXChapter mac
        = TXManual::macChapter({QStringLiteral("Model: Test"), QStringLiteral("CPU: 8 cores")});
    EXPECT_EQ(mac.title, "This Computer: hardware & speed");
    EXPECT_EQ(mac.icon, "cpu");
    ASSERT_EQ(mac.sections.size(), 4);
    EXPECT_EQ(mac.sections[0].paragraphs, QStringList({"Model: Test", "CPU: 8 cores"}));
    EXPECT_EQ(mac.sections[3].heading, "Why is it slow?");
    EXPECT_EQ(mac.sections[3].paragraphs.size(), 4);
}

TEST(Manual, HeadingsSplitIntoLevelTagAndText)
{
    struct Case {
        const char* heading;
        const char* label; // empty: no tag
        const char* css;
        std::uint32_t color;
        const char* text;
    };
    // The level, a blank, the middle dot and another blank must all be there, in the exact case.
    // The prefix alone still gives a tag, with empty text, while a near miss keeps the whole
    // heading and gets no tag.
    const Case cases[] = {
        {"Beginner · Make anything move", "BEGINNER", "beg", 0x7EE08A, "Make anything move"},
        {"Advanced · Notes", "ADVANCED", "adv", 0xFFAE2E, "Notes"},
        {"Advanced · ", "ADVANCED", "adv", 0xFFAE2E, ""},
        {"Why is it slow?", "", "", 0, "Why is it slow?"},
        {"Cantrelle tools", "", "", 0, "Cantrelle tools"},
        {"beginner · Lower case", "", "", 0, "beginner · Lower case"},
        {"Beginner ·No blank", "", "", 0, "Beginner ·No blank"},
        {"Beginner - Dash", "", "", 0, "Beginner - Dash"},
    };
    for (const Case& c : cases) {
        // The middle dot is not ASCII, so the literals are decoded as UTF-8 before comparing.
        const TXManual::Split s = TXManual::split(QString::fromUtf8(c.heading));
        EXPECT_EQ(s.text, QString::fromUtf8(c.text)) << c.heading;
        if (*c.label == 0) {
            EXPECT_FALSE(s.tag) << c.heading;
            continue;
        }
        // Stops the test before the missing tag would be dereferenced.
        ASSERT_TRUE(s.tag) << c.heading;
        EXPECT_EQ(s.tag->label, c.label);
        EXPECT_EQ(s.tag->css, c.css);
        EXPECT_EQ(s.tag->color, c.color);
    }
    // Eight letters, two blanks and the dot make 11 characters, but the dot takes two bytes in
    // UTF-8, hence 12. Cutting the prefix off by its byte length would swallow the first letter of
    // the text.
    EXPECT_EQ(TXManual::tags().front().prefix.size(), 11);
    EXPECT_EQ(TXManual::tags().front().prefix.toUtf8().size(), 12);
}

TEST(ManualSearch, MatchesTitlesHeadingsAndParagraphsIgnoringCase)
{
    // An empty query filters nothing out.
    EXPECT_EQ(TXManual::list(QString()).size(), 50);
    const QList<TXChapter> lower = TXManual::list(QStringLiteral("keyboard"));
    const QList<TXChapter> upper = TXManual::list(QStringLiteral("KEYBOARD"));
    EXPECT_EQ(lower, upper);
    // Shows that the two equal results are not simply both empty.
    EXPECT_TRUE(lower.contains(*TXManual::chapter(QStringLiteral("keys"))));
    EXPECT_TRUE(TXManual::list(QStringLiteral("zzqqxx")).isEmpty());

    // The level word is found in stored headings.
    for (const TXChapter& c : TXManual::list(QStringLiteral("beginner"))) {
        // Title, heading or paragraph is reason enough to be listed. The paragraphs are joined
        // with blanks, which cannot create a false hit for a single word.
        bool has = false;
        for (const TXSection& s : c.sections)
            has = has || s.heading.contains(QStringLiteral("Beginner"), Qt::CaseInsensitive)
                || s.paragraphs.join(' ').contains(QStringLiteral("beginner"), Qt::CaseInsensitive)
                || c.title.contains(QStringLiteral("beginner"), Qt::CaseInsensitive);
        EXPECT_TRUE(has) << c.id.toStdString();
    }
    // The reverse check: a chapter with a beginner heading must match, so the list neither holds
    // too much nor leaves these out.
    for (const TXChapter& c : fixed())
        if (std::any_of(c.sections.begin(), c.sections.end(),
                [](const TXSection& s) { return s.heading.startsWith(QString::fromUtf8("Beginner · ")); })) {
            EXPECT_TRUE(TXManual::matches(c, QStringLiteral("BeGiNnEr"))) << c.id.toStdString();
        }

    // Ids and symbol names are not searched; blanks are kept as typed.
    TXChapter c {QStringLiteral("secretid"), QStringLiteral("Title"), QStringLiteral("symbolname"),
        {{QStringLiteral("Heading"), {QStringLiteral("Text")}}}};
    EXPECT_FALSE(TXManual::matches(c, QStringLiteral("secretid")));
    EXPECT_FALSE(TXManual::matches(c, QStringLiteral("symbolname")));
    EXPECT_FALSE(TXManual::matches(c, QStringLiteral(" Title")));
    EXPECT_TRUE(TXManual::matches(c, QStringLiteral("TEXT")));
}

TEST(ManualSearch, FirstMatchMarksOnlyTheFirstOccurrenceWhateverItsCase)
{
    const QString p = QStringLiteral("Keyboard first, then keyboard again");
    // The pair is start and length, not start and end. The later "keyboard", at 21, is ignored
    // although its case is nearer to a lower case query.
    EXPECT_EQ(TXManual::firstMatch(p, QStringLiteral("KEYBOARD")), std::make_pair(0, 8));
    EXPECT_EQ(TXManual::firstMatch(p, QStringLiteral("then")), std::make_pair(16, 4));
    EXPECT_FALSE(TXManual::firstMatch(p, QString()));
    EXPECT_FALSE(TXManual::firstMatch(p, QStringLiteral("mouse")));
}

TEST(WebPage, EscapesTextNodesInOrderAndAttributes)
{
    // The ampersand has to be replaced first, or the one in a fresh &lt; would be escaped again.
    // Text that already reads &lt; does become &amp;lt;, so the reader sees it as written. Quotes
    // stay as they are in text.
    EXPECT_EQ(TXManual::escapeText(QStringLiteral("a & <b> \"q\" &lt;")),
        QStringLiteral("a &amp; &lt;b&gt; \"q\" &amp;lt;"));
    // Inside an attribute it is the quote that would end the value, so it is escaped here while
    // the angle bracket is left alone.
    EXPECT_EQ(TXManual::escapeAttribute(QStringLiteral("x&y\"z<")), QStringLiteral("x&amp;y&quot;z<"));
}

TEST(WebPage, HeadNavigationAndCardsFollowTheTemplate)
{
    const QString page = TXManual::webPage(QStringLiteral("2.0"), site);
    EXPECT_TRUE(page.startsWith(QStringLiteral(
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1\">\n<title>Tavrix Help · "
        "Kalmora</title>\n<style>\n:root{")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("p{margin:6px 0;color:var(--soft)} "
                       "footer{color:var(--muted);text-align:center;font-size:13px;padding:30px}\n"
                       "</style></head><body>\n<header><h1>TAVRIX</h1><p>")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        " · THE COMPLETE MANUAL · VERSION 2.0</p></header>\n<nav><a href=\"#start\">Quick start</a>")));
    // Two steps show here: the URL encodes its quotes as %22, then attribute escaping turns the
    // ampersand into &amp;.
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"https://maker.example/?a=1&amp;b=%222%22\"")))
        << "the maker's address is attribute-escaped";
    EXPECT_TRUE(page.endsWith(QStringLiteral("</footer></body></html>")));
    // With 49 sections in the page, so low a count also means that the sections are written
    // without line feeds.
    EXPECT_EQ(page.count(QLatin1Char('\n')), 18) << "13 style lines and the head items, one feed before nav";

    EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"#import\">Importing media &amp; file formats</a>")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("<section class=\"ch\" id=\"import\"><h2>Importing media &amp; file formats</h2>")));
    // The heading's level prefix has become a span with its own class, and only the rest remains
    // as text.
    EXPECT_TRUE(page.contains(
        QStringLiteral("<h3><span class=\"tag beg\">BEGINNER</span>Make anything move</h3><p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>Common fixes</h3><p>")));
    // This heading belongs to the chapter about the computer, so it and the id below show that the
    // chapter is left out. That is why 49 sections and 49 links are expected, not 50.
    EXPECT_FALSE(page.contains(QStringLiteral("Why is it slow?</h3>")));
    EXPECT_FALSE(page.contains(QStringLiteral("id=\"mac\"")));
    EXPECT_EQ(page.count(QStringLiteral("<section class=\"ch\"")), 49);
    EXPECT_EQ(page.count(QStringLiteral("<a href=\"#")), 49);
}

TEST(WebPage, ExportWritesAtomicallyRevealsAndReportsFailures)
{
    const auto dir = makeTempDir();
    const QString target = QDir(dir->path()).filePath(QStringLiteral("Tavrix Help.html"));
    std::vector<FileDialogs::SavePanel> panels;
    // The save callback captures this by reference, so each later export is steered by assigning a
    // new answer.
    std::optional<QUrl> answer = QUrl::fromLocalFile(target);
    QList<QUrl> revealed;
    QList<QPair<QString, QString>> alerts;
    TXManual::ExportSeams seams;
    seams.save = [&](const FileDialogs::SavePanel& p) {
        panels.push_back(p);
        return answer;
    };
    seams.reveal = [&](const QUrl& u) { revealed.append(u); };
    seams.alert = [&](const QString& t, const QString& m) { alerts.append({t, m}); };
    seams.version = QStringLiteral("2.0");
    seams.site = site;

    ASSERT_TRUE(TXManual::exportWebPage(seams));
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].nameField, "Tavrix Help.html");
    EXPECT_EQ(panels[0].allowed.extensions, QStringList {"html"});
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved bytes are read back and compared with the page built from the same version and
    // address.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), TXManual::webPage(QStringLiteral("2.0"), site));
    EXPECT_EQ(revealed, QList<QUrl> {QUrl::fromLocalFile(target)});

    answer = std::nullopt; // cancelled: nothing at all
    // Cancelling also returns false, but without an alert, so a false result alone does not mean
    // that something went wrong.
    EXPECT_FALSE(TXManual::exportWebPage(seams));
    EXPECT_TRUE(alerts.isEmpty());

    // The folder "gone" was not created, so the file cannot be written there.
    answer = QUrl::fromLocalFile(QDir(dir->path()).filePath(QStringLiteral("gone/Tavrix Help.html")));
    EXPECT_FALSE(TXManual::exportWebPage(seams));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].first, "Couldn't save the help page");
    EXPECT_FALSE(alerts[0].second.isEmpty());
    // Still the one reveal from the first export: neither the cancelled nor the failed one showed
    // a file.
    EXPECT_EQ(revealed.size(), 1);
}

} // namespace tx::test
