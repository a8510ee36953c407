// One entry of the media bin; clips refer to it by `Clip::mediaID`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tx {

// Pixel size with exact equality (QSizeF compares fuzzily).
struct SizeD {
    double width = 0;
    double height = 0;
    friend bool operator==(const SizeD&, const SizeD&) = default;
};

struct MediaItem {
    QUuid id = QUuid::createUuid();
    QUrl url; // absolute location of the file
    std::optional<QByteArray> bookmark; // unused on Linux beyond round-tripping stored documents
    QString name;
    double duration = 0; // seconds
    bool hasVideo = false;
    bool hasAudio = false;
    bool isImage = false;
    SizeD size {1920, 1080}; // pixels
    std::optional<QString> relPath; // relative to the project document's folder
    std::optional<bool> animated;

    // Locations compare by their encoded URL text.
    friend bool operator==(const MediaItem& a, const MediaItem& b)
    {
        return a.id == b.id && a.url.toEncoded() == b.url.toEncoded() && a.bookmark == b.bookmark
            && a.name == b.name && a.duration == b.duration && a.hasVideo == b.hasVideo
            && a.hasAudio == b.hasAudio && a.isImage == b.isImage && a.size == b.size
            && a.relPath == b.relPath && a.animated == b.animated;
    }
};

} // namespace tx
