/*
 * Answers questions about a project's tracks, clips and media, and converts the project to and
 * from JSON text. Lookups scan from the front and return copies, so changing a result leaves the
 * project as it was. The JSON functions turn a JsonError into an empty result or false, and other
 * exceptions pass through.
 */
#include "model/project.h"

#include "model/document_json.h"

#include <algorithm>

namespace tx {

QList<Track> Project::defaultTracks()
{
    auto track = [](TrackKind kind, const char* name) {
        Track t;
        t.kind = kind;
        t.name = QString::fromLatin1(name);
        return t;
    };
    return {track(TrackKind::video, "Video 3"), track(TrackKind::video, "Video 2"),
        track(TrackKind::video, "Video 1"), track(TrackKind::audio, "Audio 1"),
        track(TrackKind::audio, "Audio 2")};
}

double Project::duration() const
{
    bool any = false;
    double end = 0;
    for (const Track& t : tracks)
        for (const Clip& c : t.clips) {
            // The first clip's end replaces the starting 0 even when it is negative.
            end = any ? std::max(end, c.end()) : c.end();
            any = true;
        }
    return end;
}

int Project::trackIndex(const QUuid& id) const
{
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == id)
            return i;
    return -1;
}

std::optional<MediaItem> Project::mediaItem(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    for (const MediaItem& m : media)
        if (m.id == *id)
            return m;
    return std::nullopt;
}

QList<Track> Project::videoLayersBottomUp() const
{
    // The list runs top first, so it is walked backwards: the default tracks give Video 1, Video
    // 2, Video 3.
    QList<Track> out;
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it)
        if (it->kind == TrackKind::video)
            out.append(*it);
    return out;
}

QString Project::sequenceTitle() const
{
    return activeSequenceName.value_or(QStringLiteral("Main cut"));
}

std::optional<QByteArray> Project::encode(const Project& project, JsonStyle style, QString* error)
{
    try {
        // encodeDocument() sorts the keys and leaves out whitespace only for sortedCompact, so the
        // compact style needs the other writer.
        return style == JsonStyle::compact ? encodeJson(project, style) : encodeDocument(project, style);
    } catch (const JsonError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

bool Project::encodeTo(
    const Project& project, const std::function<bool(QByteArrayView piece)>& put, JsonStyle style)
{
    try {
        // Pieces handed over before a failure are not taken back, so on false the receiver holds a
        // partial text.
        return streamDocument(project, put, style);
    } catch (const JsonError&) {
        return false;
    }
}

std::optional<Project> Project::decodeFrom(
    const std::function<qsizetype(char* buffer, qsizetype size)>& read, QString* error)
{
    try {
        return decodeDocument(read);
    } catch (const JsonError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

std::optional<Project> Project::decode(const QByteArray& data, QString* error)
{
    try {
        return decodeDocument(data);
    } catch (const JsonError& e) {
        // Written only on failure; after a success *error keeps its earlier content.
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

} // namespace tx
