// Turning covers into image files: PNG or JPEG encoding, a safe base file name from the title, a
// free file name, and one cover for every catalogue size written into a folder. Files are never
// overwritten: each is created exclusively, and when another writer took the name in between,
// the next number is tried. Stateless; any thread.
#pragma once

#include "tools/cover/cover_design.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace tx {

struct CoverExport {
    struct Written {
        QList<QUrl> urls; // in catalogue order; the files written before a failure stay
        std::optional<QString> error; // the first failure, which ended the export
    };

    // PNG, or JPEG at quality 92; empty when the picture cannot be encoded.
    static QByteArray data(const QImage& image, bool jpeg);
    // The title with the characters of other systems' paths made blanks, then made one plain file
    // name (FileNames::safe: no NUL or controls, no leading dots); an empty result gives the
    // fallback (the project's name) made safe the same way, else "Cover". At most 48 characters.
    static QString baseName(const QString& wished, const QString& fallback);
    // The URL itself when no file is there, else "stem N.ext" for the first free N from 2.
    static QUrl unique(const QUrl& url);
    static Written writeAll(const CoverDesign& design, const std::optional<CoverPicture>& picture,
        const QString& folder, const QString& base, bool jpeg);
    // Writes data at url by creating it exclusively; on "exists", the next free number is tried.
    // The URL written, or none with *error.
    static std::optional<QUrl> createNew(const QUrl& url, const QByteArray& data, QString* error);
    // Replaces the file at path through a temporary file in the same folder renamed over it, so a
    // failed write leaves the old file whole.
    static bool replace(const QString& path, const QByteArray& data);
    static QString drawError(const CoverSize& size);
};

} // namespace tx
