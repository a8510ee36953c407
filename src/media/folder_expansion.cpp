#include "media/folder_expansion.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tx {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// DVD-Video information and backup files, the disc's menu video and each title set's menu video.
bool isDiscExtra(const QFileInfo& entry)
{
    const QString name = entry.fileName().toUpper();
    const QString ext = entry.suffix().toUpper();
    return ext == u"IFO" || ext == u"BUP" || name == u"VIDEO_TS.VOB" || name.endsWith(u"_0.VOB");
}

} // namespace

int compareNatural(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            // Compare the runs as numbers without converting them: skip leading zeros, then the
            // longer run is larger, else the first differing digit decides.
            qsizetype is = i, js = j;
            while (is < ie - 1 && a[is] == u'0')
                ++is;
            while (js < je - 1 && b[js] == u'0')
                ++js;
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (a[is] != b[js])
                    return a[is] < b[js] ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const int c = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QList<QUrl> expandFolders(const QList<QUrl>& urls)
{
    QList<QUrl> out;
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (!url.isLocalFile() || !info.isDir()) {
            out.append(url);
            continue;
        }
        // Hidden entries are left out (QDir::Hidden not given); "." and ".." too.
        QFileInfoList entries
            = QDir(info.filePath())
                  .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
        std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return compareNatural(a.fileName(), b.fileName()) < 0;
        });
        for (const QFileInfo& entry : entries) {
            if (isDiscExtra(entry) || entry.isDir())
                continue;
            out.append(QUrl::fromLocalFile(entry.filePath()));
        }
    }
    return out;
}

} // namespace tx
