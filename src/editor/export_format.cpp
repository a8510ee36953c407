/*
 * Fixed lookups for the export formats: each switch names every enumerator, and the reverse lookup
 * from text searches the same list and names, so a new format needs an entry in all of them to be
 * found again.
 */
#include "editor/export_format.h"

namespace tx::Exporter {

const QList<Format>& allCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Format> all {
        Format::h264, Format::hevc, Format::prores, Format::prores4444, Format::stems, Format::pngSequence};
    return all;
}

QString rawValue(Format format)
{
    switch (format) {
    case Format::h264:
        return QStringLiteral("H.264 (MP4)");
    case Format::hevc:
        return QStringLiteral("HEVC / H.265");
    case Format::prores:
        return QStringLiteral("Apple ProRes 422");
    case Format::prores4444:
        return QStringLiteral("Apple ProRes 4444 Master");
    case Format::stems:
        return QStringLiteral("Audio Stems, One File per Track");
    case Format::pngSequence:
        return QStringLiteral("PNG Image Sequence");
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return {};
}

std::optional<Format> formatFromRaw(const QString& raw)
{
    // The first match wins, so raw values must stay distinct.
    for (Format f : allCases())
        if (rawValue(f) == raw)
            return f;
    return std::nullopt;
}

bool isFolder(Format format)
{
    return format == Format::stems || format == Format::pngSequence;
}

QString ext(Format format)
{
    switch (format) {
    case Format::h264:
        return QStringLiteral("mp4");
    // Three formats share this extension: it does not identify the format.
    case Format::hevc:
    case Format::prores:
    case Format::prores4444:
        return QStringLiteral("mov");
    case Format::stems:
        return QStringLiteral("Stems");
    case Format::pngSequence:
        return QStringLiteral("Frames");
    }
    return {};
}

} // namespace tx::Exporter
