// The export formats: four movie formats and two that write a folder of files. The raw value is
// the format's identity and its name in the menus, the save panel and the exports list.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tx::Exporter {

enum class Format { h264, hevc, prores, prores4444, stems, pngSequence };

// Menu order.
const QList<Format>& allCases();
QString rawValue(Format format);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<Format> formatFromRaw(const QString& raw);
// True for the formats that write a folder (stems, PNG sequence).
bool isFolder(Format format);
// File extension of a movie format; for a folder format the word proposed after the project name.
QString ext(Format format);

} // namespace tx::Exporter
