/*
 * Renders a cover design at every catalogue size and writes each as a JPEG or PNG file under a
 * name not yet in use. In writeAll a picture goes from the renderer through data, which encodes it
 * in memory, to createNew, which picks the name and creates the file. baseName prepares the shared
 * start of the names and is called beforehand by whoever supplies base. Failures come back as
 * empty results or error text.
 */
#include "tools/cover/cover_export.h"

#include "model/atomic_file.h"
#include "platform/sys/file_names.h"
#include "tools/cover/cover_renderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextBoundaryFinder>

namespace tx {
namespace {

// Line feeds and carriage returns do not count, so trimSpacing stops at them.
bool isSpacing(QChar c)
{
    return c.isSpace() && c != u'\n' && c != u'\r';
}

QString trimSpacing(const QString& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isSpacing(s[a]))
        ++a;
    while (b > a && isSpacing(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

// The first n user-perceived characters.
QString firstCharacters(const QString& s, int n)
{
    // Counting graphemes keeps an emoji or an accented letter whole, where a cut by QChar could
    // split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    qsizetype pos = 0;
    while (count < n) {
        const qsizetype next = finder.toNextBoundary();
        // The finder gives -1 past the end, so a text with fewer than n characters is returned
        // whole.
        if (next < 0)
            return s;
        pos = next;
        ++count;
    }
    return s.left(pos);
}

// The numbered name "stem N.ext" next to url.
QUrl numbered(const QUrl& url, int n)
{
    const QFileInfo info(url.toLocalFile());
    const QString suffix = info.suffix();
    // The extra 1 removes the dot: "Trip.png" with 2 has the stem "Trip" and becomes "Trip 2.png".
    const QString stem = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    QString name = stem + u' ' + QString::number(n);
    if (!suffix.isEmpty())
        name += u'.' + suffix;
    return QUrl::fromLocalFile(info.dir().filePath(name));
}

} // namespace

// A null image and a failed encoding both give empty bytes, which writeAll reports as a drawing
// error.
QByteArray CoverExport::data(const QImage& image, bool jpeg)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpg" : "png");
    if (jpeg)
        writer.setQuality(92);
    // JPEG has no alpha: the cover is flattened the way an opaque encoder would.
    const QImage picture = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(picture))
        return {};
    return bytes;
}

// Forbidden characters become spaces and are not dropped, so "part 1/2" reads "part 1 2" and the
// words stay apart.
QString CoverExport::baseName(const QString& wished, const QString& fallback)
{
    static const QString cut = QStringLiteral("/\\:?%*|\"<>\n\r\t");
    QString name = wished;
    for (QChar& c : name)
        if (cut.contains(c))
            c = u' ';
    // The one name maker takes what the cut leaves (NUL and other controls, leading dots, an empty
    // title) and falls back to the project's name, then to "Cover".
    QString project = fallback;
    project.replace(u'/', u' ');
    name = FileNames::safe(trimSpacing(name), FileNames::safe(trimSpacing(project), QStringLiteral("Cover")));
    // Trimmed once more because the cut at 48 can fall just after a space.
    return trimSpacing(firstCharacters(name, 48));
}

// Only looks and reserves nothing, so the name may be taken by the time it is used; createNew
// closes that gap by creating the file itself.
QUrl CoverExport::unique(const QUrl& url)
{
    if (!QFileInfo::exists(url.toLocalFile()))
        return url;
    for (int n = 2;; ++n) {
        const QUrl candidate = numbered(url, n);
        if (!QFileInfo::exists(candidate.toLocalFile()))
            return candidate;
    }
}

std::optional<QUrl> CoverExport::createNew(const QUrl& url, const QByteArray& bytes, QString* error)
{
    // The names unique() would give, in its order; a name taken between the look and the
    // creation makes the next number the candidate.
    for (int n = 1; n < 1000000; ++n) {
        const QUrl target = n == 1 ? url : numbered(url, n);
        if (QFileInfo::exists(target.toLocalFile()))
            continue;
        QFile file(target.toLocalFile());
        // NewOnly makes the open fail if the file has appeared meanwhile, so nothing is
        // overwritten. If the name is now taken the next number is tried; any other failure, such
        // as a missing folder, would recur for every number and ends the search.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(target.toLocalFile()))
                continue;
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        // The flush brings out write errors, such as a full disk, before success is reported. The
        // error text is read before close, which resets it, and the partial file is removed.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            if (error)
                *error = file.errorString();
            file.close();
            file.remove();
            return std::nullopt;
        }
        file.close();
        return target;
    }
    if (error)
        *error = QStringLiteral("No free file name was found.");
    return std::nullopt;
}

// Writes to exactly the path given, with no numbering, unlike createNew.
bool CoverExport::replace(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes);
}

QString CoverExport::drawError(const CoverSize& size)
{
    return QStringLiteral("The ") + size.name + QStringLiteral(" cover couldn't be drawn.");
}

// Stops at the first failure. Files written before it stay on disk and are listed in urls, so a
// caller must look at both urls and error. The base "Trip" gives names such as "Trip - Facebook
// 1200x630.png".
CoverExport::Written CoverExport::writeAll(const CoverDesign& design,
    const std::optional<CoverPicture>& picture, const QString& folder, const QString& base, bool jpeg)
{
    Written out;
    const QString ext = jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
    for (const CoverSize& size : CoverSizes::all()) {
        const QImage cover = CoverRenderer::render(design, picture, size.width, size.height);
        if (cover.isNull()) {
            out.error = drawError(size);
            return out;
        }
        const QByteArray bytes = data(cover, jpeg);
        if (bytes.isEmpty()) {
            out.error = drawError(size);
            return out;
        }
        const QUrl url = QUrl::fromLocalFile(
            QDir(folder).filePath(base + QStringLiteral(" - ") + size.file + u'.' + ext));
        QString error;
        const std::optional<QUrl> written = createNew(url, bytes, &error);
        if (!written) {
            out.error = error;
            return out;
        }
        out.urls.append(*written);
    }
    return out;
}

} // namespace tx
