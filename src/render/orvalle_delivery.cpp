/*
 * Delivers a timeline as a folder of files: one M4A for each track that sounds, or one numbered
 * PNG for each frame. Both exports make the folder, build a composition from the project, then
 * work through their tracks or frames in order, asking the host before each whether the job was
 * cancelled. Failures go out through the error pointer, which must not be null and is left alone
 * on success.
 */
#include "render/orvalle_delivery.h"

#include "model/project.h"
#include "platform/media/composition.h"
#include "platform/media/image_generator.h"

#include <QDir>
#include <QImageWriter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace tx {

namespace {

// Creates the folder with its missing parents; the error says which folder could not be made.
std::optional<MediaError> makeFolder(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so a second export into it goes ahead.
    if (QDir().mkpath(folder))
        return std::nullopt;
    return MediaError::make(MediaError::writeFailed,
        QStringLiteral("Couldn't create the folder \u201C%1\u201D.").arg(QDir(folder).dirName()));
}

// The longest prefix of `text` that fits in `bytes` bytes of UTF-8 without splitting a character.
QString capUtf8(const QString& text, int bytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane takes two UTF-16 units and is measured and copied as
        // one. The walk stops at the first character that doesn't fit: with 3 bytes, "a€" gives
        // "a", since 1 + 3 is over the limit.
        const bool pair
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString ch = text.mid(i, pair ? 2 : 1);
        const int size = int(ch.toUtf8().size());
        if (used + size > bytes)
            break;
        out += ch;
        used += size;
        i += ch.size();
    }
    return out;
}

} // namespace

// Keeps the project's track order. One unmuted media clip with audio is enough for a track to
// count; a clip whose media item isn't found counts as silent, and solo is not looked at.
QList<Track> OrvalleDelivery::soundTracks(const Project& project)
{
    QList<Track> out;
    for (const Track& track : project.tracks) {
        if (track.muted)
            continue;
        const bool sounds = std::any_of(track.clips.begin(), track.clips.end(), [&](const Clip& clip) {
            if (clip.kind != Clip::ClipKind::media || clip.muted)
                return false;
            const std::optional<MediaItem> media = project.mediaItem(clip.mediaID);
            return media && media->hasAudio;
        });
        if (sounds)
            out.push_back(track);
    }
    return out;
}

QString OrvalleDelivery::stemName(int index, const QString& trackName, QSet<QString>& used)
{
    // The track name is appended after formatting, so a percent sign in it is plain text. Index 0
    // with "Voice/Over" becomes "01 Voice-Over": a slash left in would read as a folder separator
    // in the file path.
    QString raw = QString::asprintf("%02d ", index + 1) + trackName;
    raw.replace(u'/', u'-');
    QString clean;
    clean.reserve(raw.size());
    for (const QChar c : raw)
        if (c.category() != QChar::Other_Control)
            clean += c;
    QString name = capUtf8(clean, maxNameBytes);
    while (used.contains(name))
        name += QStringLiteral(" 2");
    used.insert(name);
    return name;
}

// Returns the paths of the stems finished so far, also on failure, so a caller has to look at the
// error to know whether the set is complete.
QStringList OrvalleDelivery::exportStems(const Project& project, const QString& folder,
    const Exporter::Progress& progress, const DeliveryHost& host, std::optional<MediaError>* error)
{
    QStringList written;
    const auto fail = [&](MediaError e) {
        *error = std::move(e);
        return written;
    };
    if (auto e = makeFolder(folder))
        return fail(*e);
    const QList<Track> tracks = soundTracks(project);
    if (tracks.isEmpty())
        return fail(Exporter::error(
            Exporter::noSound, QStringLiteral("There's no sound on the timeline to make stems from.")));

    QSet<QString> used;
    const int n = int(tracks.size());
    // At least a tenth of a second, so that the session's time range is never empty.
    const double length = std::max(project.duration(), 0.1);
    for (int i = 0; i < n; ++i) {
        const Track& stem = tracks[i];
        if (host.wasCancelled())
            return fail(Exporter::cancelledError());

        // Every other track muted, every solo cleared: the copy sounds of this track alone. The
        // build pins the copy in its own mix; the preview's live project never holds it.
        Project copy = project;
        for (Track& t : copy.tracks) {
            t.muted = t.id != stem.id;
            t.solo = false;
        }
        QString buildError;
        const std::optional<BuiltComposition> built = Builder::build(copy, true, host.build, &buildError);
        if (!built)
            return fail(MediaError::make(MediaError::unreadable, buildError));
        const std::shared_ptr<ExportSession> session
            = ExportSession::make(built->composition, ExportSession::Preset::appleM4A);
        if (!session)
            return fail(Exporter::error(
                Exporter::noM4A, QStringLiteral("This computer can't make M4A audio files.")));

        const QString file = QDir(folder).filePath(stemName(i, stem.name, used) + QStringLiteral(".m4a"));
        session->setAudioMix(built->audioMix);
        // The length is rounded to the nearest 600th of a second: 2.5 s becomes 1500/600.
        session->setTimeRange(TimeRange {MediaTime::zero(), MediaTime(std::llround(length * 600), 600)});
        const Exporter::Written w = host.write(session, file, ExportSession::FileType::appleM4A);
        if (w.error)
            return fail(*w.error);
        // A write can end without an error and still be incomplete; such a file is not listed as
        // written.
        if (!w.completed)
            return fail(Exporter::error(Exporter::stemUnfinished,
                QStringLiteral("The ") + stem.name + QStringLiteral(" stem didn't finish.")));
        written.push_back(file);
        progress(double(i + 1) / double(n));
    }
    return written;
}

int OrvalleDelivery::exportPNGSequence(const Project& project, const QString& folder,
    const Exporter::Progress& progress, const DeliveryHost& host, std::optional<MediaError>* error)
{
    if (auto e = makeFolder(folder)) {
        *error = e;
        return 0;
    }
    QString buildError;
    const std::optional<BuiltComposition> built = Builder::build(project, true, host.build, &buildError);
    if (!built) {
        *error = MediaError::make(MediaError::unreadable, buildError);
        return 0;
    }
    ImageGenerator generator(built->composition);
    generator.setVideoComposition(built->videoComposition);
    generator.setMaximumSize(Builder::renderSize(project));

    // As many pictures as the movie of the timeline has frames, its last one where the timeline
    // ends between two frames.
    const std::int64_t fps = Builder::fps(project);
    // The count is capped before it is narrowed, so that a huge one can't overflow the int.
    const int n = int(std::min<std::int64_t>(Exporter::frameCount(built->duration, fps), INT_MAX));
    const QDir dir(folder);
    for (int i = 0; i < n; ++i) {
        if (host.wasCancelled()) {
            *error = Exporter::cancelledError();
            return n;
        }
        MediaError frameError;
        // Frame i is taken at exactly i/fps seconds, so no rounding error builds up: at 25 fps, i
        // = 50 is the picture at 2 s, saved as 000051.png.
        const QImage picture = generator.copyImage(MediaTime(i, std::int32_t(fps)), nullptr, &frameError);
        if (picture.isNull()) {
            *error = frameError;
            return n;
        }
        const QString name = QString::asprintf("%06d.png", i + 1);
        QImageWriter writer(dir.filePath(name), "png");
        if (!writer.write(picture)) {
            *error = Exporter::error(
                Exporter::frameUnwritable, QStringLiteral("Couldn't write frame %1.").arg(name));
            return n;
        }
        // Reported on every fifth frame from the first: with 12 frames, after 1, 6 and 11. The
        // call after the loop brings the progress to the full 1.0.
        if (i % 5 == 0)
            progress(double(i + 1) / double(n));
    }
    progress(1.0);
    return n;
}

} // namespace tx
