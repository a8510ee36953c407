/*
 * Turns the manual's Markdown text into chapters and hands out the built-in set. Reader takes one
 * line at a time and holds the chapter and paragraph it is still building. Headings and the end of
 * the text flush both into the result, so a flush has to come before new state is set. The first
 * fault sets the error, which ends the loop. builtIn() loads and parses the resource on its first
 * call, logs a fault and keeps the list for later calls.
 */
#include "ui/help/manual/manual_text.h"

#include "model/error_log.h"

#include <QFile>
#include <QSet>
#include <optional>
#include <utility>

namespace tx::ManualText {

namespace {

const QString resourcePath = QStringLiteral(":/help/manual.md");

// Reads the text into chapters; stops at the first structural fault.
class Reader {
public:
    Parsed run(const QString& text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size() && out_.error.isEmpty(); ++i) {
            line_ = i + 1;
            QString l = lines[i];
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
            take(l);
        }
        // The last paragraph and chapter have no heading after them to flush them, so it is done
        // here. After a fault the unfinished chapter is dropped, and out_ holds just the chapters
        // endChapter() accepted.
        if (out_.error.isEmpty()) {
            endParagraph();
            if (inComment_)
                fail(QStringLiteral("a comment is not closed with -->"));
            else
                endChapter();
        }
        return out_;
    }

private:
    void take(const QString& l)
    {
        if (inComment_) {
            inComment_ = !l.trimmed().endsWith(QLatin1String("-->"));
            return;
        }
        // A comment may open and close on one line. It does not end the paragraph, so the text
        // before and after it is joined.
        if (l.startsWith(QLatin1String("<!--"))) {
            inComment_ = !l.trimmed().endsWith(QLatin1String("-->"));
            return;
        }
        if (l.startsWith(QLatin1String("# "))) {
            endParagraph();
            endChapter();
            chapter_ = TXChapter {};
            chapter_->title = l.mid(2).trimmed();
            inHead_ = true;
            return;
        }
        if (l.startsWith(QLatin1String("## "))) {
            endParagraph();
            if (!chapter_)
                return fail(QStringLiteral("a section before the first chapter"));
            chapter_->sections.append({l.mid(3).trimmed(), {}});
            inHead_ = false;
            return;
        }
        if (inHead_ && takeField(l))
            return;
        if (l.trimmed().isEmpty()) {
            endParagraph();
            return;
        }
        if (!chapter_ || chapter_->sections.isEmpty())
            return fail(QStringLiteral("text before the first section"));
        // Just a backslash in the first column is dropped: "\# Note" becomes "# Note".
        const QString text = (l.startsWith(QLatin1Char('\\')) ? l.mid(1) : l).trimmed();
        paragraph_ = paragraph_.isEmpty() ? text : paragraph_ + QLatin1Char(' ') + text;
    }

    // "id: …" or "icon: …" between a chapter's title and its first section.
    bool takeField(const QString& l)
    {
        for (auto [name, field] : {std::pair {QLatin1String("id:"), &TXChapter::id},
                 std::pair {QLatin1String("icon:"), &TXChapter::icon}}) {
            if (!l.startsWith(name))
                continue;
            if (!((*chapter_).*field).isEmpty())
                fail(QStringLiteral("a second \"%1\" in one chapter").arg(name));
            (*chapter_).*field = l.mid(name.size()).trimmed();
            return true;
        }
        return false;
    }

    // take() adds to paragraph_ after checking for a chapter with a section, so both exist
    // whenever it is not empty. Call this before starting a new chapter or section, or the text
    // lands under the wrong heading.
    void endParagraph()
    {
        if (!paragraph_.isEmpty())
            chapter_->sections.last().paragraphs.append(paragraph_);
        paragraph_.clear();
    }

    // Checks a chapter once it is complete, so a fault carries the number of the next "# " line or
    // of the last line.
    void endChapter()
    {
        if (!chapter_)
            return;
        if (chapter_->title.isEmpty() || chapter_->id.isEmpty() || chapter_->icon.isEmpty())
            return fail(QStringLiteral("the chapter before this line needs a title, an id and an icon"));
        if (ids_.contains(chapter_->id))
            return fail(QStringLiteral("the chapter id \"%1\" is used twice").arg(chapter_->id));
        ids_.insert(chapter_->id);
        out_.chapters.append(*chapter_);
        chapter_.reset();
    }

    // The reason is inserted last, so a "%1" inside it is not taken for a placeholder.
    void fail(const QString& why) { out_.error = QStringLiteral("line %1: %2").arg(line_).arg(why); }

    Parsed out_;
    std::optional<TXChapter> chapter_;
    QString paragraph_;
    QSet<QString> ids_;
    int line_ = 0;
    bool inHead_ = false;
    bool inComment_ = false;
};

Parsed load()
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("the manual %1 is missing").arg(resourcePath)};
    return parse(QString::fromUtf8(file.readAll()));
}

} // namespace

Parsed parse(const QString& text)
{
    return Reader().run(text);
}

const QList<TXChapter>& builtIn()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait for the result.
    static const QList<TXChapter> chapters = [] {
        Parsed parsed = load();
        if (!parsed.error.isEmpty())
            ErrorLog::shared().error(QStringLiteral("The help manual could not be read in full"),
                resourcePath + QStringLiteral(", ") + parsed.error);
        return parsed.chapters;
    }();
    return chapters;
}

} // namespace tx::ManualText
