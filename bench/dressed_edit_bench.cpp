// A dressed edit exported against the floor of the same decoding and encoding, five ways:
//
//   six  (the default) 60 s of six 1080p30 clips of 10 s;
//   mixed 60 s (or --length, in whole clips) of clips of 15 s taking four kinds of source in turn: a
//         1080p30, a 720p25, a phone clip (1920×1080 stored with a 90° rotation matrix, shown
//         1080×1920) and a 3840×2160 clip, fitted into the 1080p frame as they come; at 180 s each
//         source has three clips, each continuing where the one before stopped;
//   user  60 s (or --length, in whole clips) of clips of 6 s, each from its own camera file with its
//         own sound: seven 1080p30 files, one 720p25, one phone clip and one 3840×2160 clip as the
//         mixed edit has them. Each picture's sound is split onto a linked clip of an audio track
//         the way an imported camera clip is placed (EditorModel::separateSound), and a music bed
//         at -12 dB lies under the whole edit; the export carries AAC sound (256 kb/s, 48 kHz,
//         stereo) mixed from both;
//   cheap 60 s (or --length, in whole minutes) of an edit whose floor is cheap: three 1080p30 clips of
//         10 s from two cameras, an older camera's 720p25 clips of 10 s and 8 s, a phone clip of 8 s
//         and one 3840×2160 clip of 4 s, each source's next clip continuing where its previous one stopped;
//   fresh 60 s (or --length, in whole clips) of clips of 6 s, every clip from a file of its own: the
//         kinds in turn are a 1080p30 camera's, an older camera's 720p25, a phone clip, a second
//         camera's, a 3840×2160 clip and five more 1080p30 cameras', so that 10 minutes open 100 files, ten
//         of them 4K and ten turned. Whatever an export kept of a clip once past it would show here as a
//         peak growing with the length, where the edits above open the same few files again.
//
// Each clip is under a three-engine colour look (split tone and a contrast curve, then vibrance or
// a vignette), with titles and cross dissolves, exported as H.264 (x264 veryfast, crf 20, yuv420p)
// through the Exporter the export queue runs. The floor is the ffmpeg program decoding the same
// sources and encoding the same output with the same settings and nothing in between (for the
// mixed and the user's sources, scaled, turned and padded into the frame and brought to 30 fps by
// its own filters; for the user's, the clips' sound joined, mixed with the music bed lowered by
// the same 12 dB and encoded as tavrix encodes it): what no editor can go below. Each side runs as
// a child process (this program in its export mode for tavrix), three times in turn, and the table
// gives the medians of their processor time (user + system), wall time and peak resident memory;
// its closing lines give both outputs' frames and seconds of sound, which must agree. Goals:
// tavrix's processor time within 1.3 times the floor's, its peak within 600 MB whatever the length,
// and the peak of a long edit within 1.15 times that of the first length measured. Several lengths
// run one after another and close with one table; the mixed edit at 60 s, 180 s and 10 minutes, at
// the AVX2 level on two cores:
//
//   TX_CPU_LEVEL=v3 taskset -c 4,5 build/bench/tx_dressed_edit_bench --sources=mixed --lengths=60,180,600
//       [--reps=N] [--media-dir=DIR]
//
// (--length=S is one length.) The user's edit at 60 s likewise:
//
//   TX_CPU_LEVEL=v3 taskset -c 6,7 build/bench/tx_dressed_edit_bench --sources=user
//
// the cheap edit at 60 s, and the fresh edit at the three lengths with the same goals as the mixed:
//
//   TX_CPU_LEVEL=v3 taskset -c 4,5 build/bench/tx_dressed_edit_bench --sources=cheap
//   TX_CPU_LEVEL=v3 taskset -c 4,5 build/bench/tx_dressed_edit_bench --sources=fresh --lengths=60,180,600
//       --media-dir=DIR
//
// The sources are made from lavfi pictures (and, for the user's edit, lavfi sound) with the ffmpeg
// program (an argument list, never a shell) in the program's temporary folder, or in DIR (kept, and
// reused when already there; a shorter fresh edit reuses the first files of a longer one). The cheap
// and the fresh edits' pictures are drawn at a quarter of their size and scaled up, smooth as a
// camera's are (cheaper to decode and encode than lavfi's fine patterns at full size, on both
// sides), and a fresh file's are turned in hue by its own angle: a hundred files take minutes.
#include "bench_support.h"
#include "editor/editor_model.h"
#include "model/project.h"
#include "platform/image/float_buffer_pool.h"
#include "platform/image/tile_arena.h"
#include "platform/media/decode_stats.h"
#include "platform/media/decoder_shelf.h"
#include "platform/media/picture_pool.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_stream_decoder.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using namespace tx;

constexpr int kRunTimeoutMs = 3600000;

// One source file: a lavfi picture, its stored size and rate, and a rotation tag (0: none).
struct SourceKind {
    const char* picture;
    int width, height, rate;
    int rotate;
    const char* name;
};

// Six pictures that keep every engine busy: moving patterns, gradients, noise.
const SourceKind kSix[] = {{"testsrc2", 1920, 1080, 30, 0, "six0"}, {"mandelbrot", 1920, 1080, 30, 0, "six1"},
    {"smptehdbars", 1920, 1080, 30, 0, "six2"}, {"life=mold=10:ratio=0.3", 1920, 1080, 30, 0, "six3"},
    {"cellauto=rule=110", 1920, 1080, 30, 0, "six4"}, {"gradients=speed=0.02", 1920, 1080, 30, 0, "six5"}};
// The mixed edit's sources: what a camera, an older camera, a phone held upright and a 4K camera give.
const SourceKind kMixed[] = {{"testsrc2", 1920, 1080, 30, 0, "hd"}, {"mandelbrot", 1280, 720, 25, 0, "sd"},
    {"gradients=speed=0.02", 1920, 1080, 30, 90, "phone"}, {"testsrc2", 3840, 2160, 30, 0, "uhd"}};
// The user's edit: a camera's files with, among them, an older camera's, a phone's and a 4K camera's.
const SourceKind kUser[] = {{"testsrc2", 1920, 1080, 30, 0, "user-cam1"},
    {"mandelbrot", 1920, 1080, 30, 0, "user-cam2"}, {"cellauto=rule=110", 1280, 720, 25, 0, "user-older"},
    {"smptehdbars", 1920, 1080, 30, 0, "user-cam3"},
    {"gradients=speed=0.02", 1920, 1080, 30, 90, "user-phone"},
    {"life=mold=10:ratio=0.3", 1920, 1080, 30, 0, "user-cam4"}, {"testsrc", 1920, 1080, 30, 0, "user-cam5"},
    {"testsrc2", 3840, 2160, 30, 0, "user-uhd"}, {"sierpinski", 1920, 1080, 30, 0, "user-cam6"},
    {"cellauto=rule=30", 1920, 1080, 30, 0, "user-cam7"}};
// Each user source's sound as its camera recorded it (48 kHz, stored as stereo AAC): a tone or a
// room's noise.
const char* const kUserSound[]
    = {"sine=frequency=220:sample_rate=48000", "anoisesrc=color=pink:amplitude=0.1:sample_rate=48000",
        "sine=frequency=330:sample_rate=48000", "anoisesrc=color=brown:amplitude=0.2:sample_rate=48000",
        "sine=frequency=440:sample_rate=48000", "anoisesrc=color=pink:amplitude=0.05:sample_rate=48000",
        "sine=frequency=550:sample_rate=48000", "anoisesrc=color=white:amplitude=0.05:sample_rate=48000",
        "sine=frequency=660:sample_rate=48000", "anoisesrc=color=pink:amplitude=0.2:sample_rate=48000"};
static_assert(std::size(kUser) == std::size(kUserSound));
// The music bed: two chords, one a side, at 44.1 kHz as music comes.
const char* const kMusic
    = "aevalsrc=exprs=0.2*sin(2*PI*220*t)+0.1*sin(2*PI*277*t)|0.2*sin(2*PI*330*t)+0.1*sin("
      "2*PI*415*t):sample_rate=44100";
constexpr double kMusicGainDB = -12;

// The cheap edit's sources: two cameras, an older camera, a phone held upright and a 4K camera.
const SourceKind kCheap[] = {{"testsrc2", 1920, 1080, 30, 0, "cheap-cam1"},
    {"testsrc", 1280, 720, 25, 0, "cheap-older"}, {"gradients=speed=0.02", 1920, 1080, 30, 90, "cheap-phone"},
    {"sierpinski", 1920, 1080, 30, 0, "cheap-cam2"}, {"testsrc2", 3840, 2160, 30, 0, "cheap-uhd"}};
// Its minute: which source each clip takes, and for how long (s). The 4K clip lasts four seconds.
constexpr std::pair<int, double> kCheapMinute[]
    = {{0, 10}, {1, 10}, {2, 8}, {3, 10}, {4, 4}, {1, 8}, {0, 10}};
// The fresh edit's kinds, taken in turn, each clip from a file of its own.
const SourceKind kFresh[] = {{"testsrc2", 1920, 1080, 30, 0, "cam1"},
    {"mandelbrot", 1280, 720, 25, 0, "older"}, {"gradients=speed=0.02", 1920, 1080, 30, 90, "phone"},
    {"cellauto=rule=110", 1920, 1080, 30, 0, "cam2"}, {"testsrc2", 3840, 2160, 30, 0, "uhd"},
    {"testsrc", 1920, 1080, 30, 0, "cam3"}, {"smptehdbars", 1920, 1080, 30, 0, "cam4"},
    {"sierpinski", 1920, 1080, 30, 0, "cam5"}, {"cellauto=rule=30", 1920, 1080, 30, 0, "cam6"},
    {"mandelbrot", 1920, 1080, 30, 0, "cam7"}};

// Which edit is measured.
enum class Sources { six, mixed, user, cheap, fresh };

// One source file of an edit: its kind, its name and how many seconds it holds. The cheap and the
// fresh edits' pictures are drawn at a quarter of their size and scaled up, smooth as a camera's
// pictures are; a fresh file's are turned in hue by its own angle, so that no two hold the same.
struct SourceFile {
    SourceKind kind;
    QString name;
    double seconds = 0;
    const char* sound = nullptr; // its camera's sound, a lavfi source; none: no sound
    int hue = -1; // degrees; -1: drawn at its size, otherwise drawn small (0: not turned)
};

// One clip of the edit: the source it takes, where in it it starts and how long it lasts (s).
struct PlannedClip {
    int source = 0;
    double inPoint = 0;
    double length = 0;
};

// Six sources: one clip of each, a sixth of the length apiece. Mixed (clips of 15 s) and the user's
// (clips of 6 s): clips taking the sources in turn, each source's next clip continuing where its
// previous one stopped (mixed at 60 s: one clip of each; at 180 s: three of each). Cheap: its minute
// once a minute, each source's clips continuing likewise. Fresh: clips of 6 s, each from a file of
// its own, the kinds in turn.
struct Variant {
    Sources set = Sources::six;
    double length = 60; // seconds of the edit, asked for
    static constexpr double kMixedClip = 15;
    static constexpr double kUserClip = 6;
    static constexpr double kFreshClip = 6;

    // Sources of other sizes and rates, fitted into the frame.
    bool fitted() const { return set != Sources::six; }
    // Sources with sound, and a music bed.
    bool sound() const { return set == Sources::user; }
    const char* tagName() const
    {
        switch (set) {
        case Sources::mixed:
            return "mixed";
        case Sources::user:
            return "user";
        case Sources::cheap:
            return "cheap";
        case Sources::fresh:
            return "fresh";
        case Sources::six:
            break;
        }
        return "six";
    }

    // The source files (each running a second past the last clip taken from it, for a dissolve out
    // of it) and the clips, in the order they follow one another.
    std::vector<SourceFile> files;
    std::vector<PlannedClip> clips;

    void plan()
    {
        files.clear();
        clips.clear();
        const auto turns = [&](const SourceKind* kinds, int count, double clipLength, int clipCount) {
            for (int i = 0; i < clipCount; ++i)
                clips.push_back({i % count, clipLength * (i / count), clipLength});
            for (int i = 0; i < count; ++i)
                files.push_back({kinds[i], QString::fromUtf8(kinds[i].name),
                    clipLength * ((clipCount + count - 1) / count) + 1,
                    set == Sources::user ? kUserSound[i] : nullptr});
        };
        switch (set) {
        case Sources::six:
            turns(kSix, int(std::size(kSix)), length / 6, 6);
            break;
        case Sources::mixed:
            turns(kMixed, int(std::size(kMixed)), kMixedClip,
                std::max(int(std::size(kMixed)), int(length / kMixedClip)));
            break;
        case Sources::user:
            turns(kUser, int(std::size(kUser)), kUserClip,
                std::max(int(std::size(kUser)), int(length / kUserClip)));
            break;
        case Sources::cheap: {
            double taken[std::size(kCheap)] {};
            for (int minute = 0; minute < std::max(1, int(length / 60)); ++minute)
                for (const auto& [source, seconds] : kCheapMinute) {
                    clips.push_back({source, taken[source], seconds});
                    taken[source] += seconds;
                }
            for (size_t i = 0; i < std::size(kCheap); ++i)
                files.push_back({kCheap[i], QString::fromUtf8(kCheap[i].name), taken[i] + 1, nullptr, 0});
            break;
        }
        case Sources::fresh:
            for (int i = 0; i < std::max(2, int(length / kFreshClip)); ++i) {
                const SourceKind& kind = kFresh[i % std::size(kFresh)];
                files.push_back(
                    {kind, QStringLiteral("fresh-%1-%2").arg(i, 3, 10, QChar(u'0')).arg(kind.name),
                        kFreshClip + 1, nullptr, (i * 37) % 360});
                clips.push_back({i, 0, kFreshClip});
            }
            break;
        }
    }

    double editLength() const
    {
        double s = 0;
        for (const PlannedClip& c : clips)
            s += c.length;
        return s;
    }
};

// The folder given with --media-dir, kept after the run; empty: the program's temporary folder.
QString& keptMediaDir()
{
    static QString dir;
    return dir;
}

QString mediaPath(const QString& name)
{
    return keptMediaDir().isEmpty() ? bench::mediaDir().filePath(name) : QDir(keptMediaDir()).filePath(name);
}

QString sourceFile(const Variant& v, int i)
{
    return mediaPath(QStringLiteral("%1-%2s.mp4").arg(v.files[i].name).arg(v.files[i].seconds));
}

QString musicFile(const Variant& v)
{
    return mediaPath(QStringLiteral("music-%1s.m4a").arg(v.editLength() + 1));
}

bool makeSources(const Variant& v)
{
    for (int i = 0; i < int(v.files.size()); ++i) {
        const SourceFile& f = v.files[i];
        const SourceKind& k = f.kind;
        const QString file = sourceFile(v, i);
        if (QFileInfo::exists(file))
            continue; // made by an earlier run into the kept folder
        const QString picture = QString::fromUtf8(k.picture);
        const QString sep = picture.contains(u'=') ? QStringLiteral(":") : QStringLiteral("=");
        const int shrink = f.hue >= 0 ? 4 : 1;
        QString source = picture + sep
            + QStringLiteral("size=%1x%2:rate=%3").arg(k.width / shrink).arg(k.height / shrink).arg(k.rate);
        if (f.hue >= 0)
            source += QStringLiteral(",scale=%1:%2").arg(k.width).arg(k.height);
        if (f.hue > 0)
            source += QStringLiteral(",hue=h=%1").arg(f.hue);
        const QString made
            = k.rotate ? mediaPath(QStringLiteral("stored-%1").arg(file.section(u'/', -1))) : file;
        QStringList args {"-f", "lavfi", "-i", source};
        if (f.sound)
            args += QStringList {"-f", "lavfi", "-i", QString::fromUtf8(f.sound)};
        args += QStringList {"-t", QString::number(f.seconds), "-c:v", "libx264", "-preset", "veryfast",
            "-crf", "18", "-pix_fmt", "yuv420p"};
        // A camera's sound: stereo AAC beside the pictures.
        if (f.sound)
            args += QStringList {"-c:a", "aac", "-b:a", "192k", "-ac", "2"};
        if (!bench::runFfmpeg(args << made, 1800000))
            return false;
        // A phone's clip: the pictures as the sensor stores them and a matrix that turns them.
        if (k.rotate
            && (!bench::runFfmpeg({"-i", made, "-c", "copy", "-metadata:s:v:0",
                                      QStringLiteral("rotate=%1").arg(k.rotate), file},
                    600000)
                || !QFile::remove(made)))
            return false;
    }
    // The music bed, a second longer than the edit.
    return !v.sound() || QFileInfo::exists(musicFile(v))
        || bench::runFfmpeg(
            {"-f", "lavfi", "-i", QString::fromUtf8(kMusic), "-t", QString::number(v.editLength() + 1),
                "-c:a", "aac", "-b:a", "192k", musicFile(v)},
            600000);
}

EffectInstance effect(const char* engine, QMap<QString, Keyframed> params)
{
    EffectInstance e;
    e.engine = QString::fromUtf8(engine);
    e.params = std::move(params);
    return e;
}

// The edit: the clips back to back on the main video track, every clip's source running a second
// past its end. Six sources: the third and the fifth clip dissolve in over a second from the clip
// before, a title lies over the first seconds and another near the end. Mixed and the user's:
// every second clip dissolves in, one title over the first seconds. The user's clips are placed as
// the timeline places a camera clip, the picture on the video track and its sound on a linked clip
// of an audio track, and the dissolve then goes on the picture; the music bed on the audio track
// left free. None when a sound could not be split off or no audio track is free.
std::optional<Project> dressedEdit(const Variant& v)
{
    Project p;
    p.name = QStringLiteral("dressed");
    p.settings.width = 1920;
    p.settings.height = 1080;
    p.settings.fps = 30;
    for (int i = 0; i < int(v.files.size()); ++i) {
        const SourceKind& k = v.files[i].kind;
        MediaItem m;
        m.url = QUrl::fromLocalFile(sourceFile(v, i));
        m.name = v.files[i].name;
        m.duration = v.files[i].seconds;
        m.hasVideo = true;
        m.hasAudio = v.files[i].sound != nullptr;
        m.size = k.rotate % 180 ? SizeD {double(k.height), double(k.width)}
                                : SizeD {double(k.width), double(k.height)};
        p.media.append(m);
    }
    double at = 0;
    for (int i = 0; i < int(v.clips.size()); ++i) {
        const PlannedClip& planned = v.clips[i];
        Clip c;
        c.mediaID = p.media[planned.source].id;
        c.name = p.media[planned.source].name;
        c.start = at;
        c.inPoint = planned.inPoint;
        c.duration = planned.length;
        c.effects
            = {effect("splittone", {{"amt", Keyframed(0.3)}}), effect("curve", {{"amt", Keyframed(0.1)}}),
                i % 2 ? effect("vignette", {}) : effect("vibrance", {{"a", Keyframed(0.3)}})};
        at = c.start + c.duration;
        p.tracks[2].clips.append(c);
        if (v.sound() && !EditorModel::separateSound(p, c.id))
            return std::nullopt;
        if (v.fitted() ? i % 2 == 1 : i == 2 || i == 4)
            p.tracks[2].clips.last().transitionIn
                = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
    }
    if (v.sound()) {
        MediaItem music;
        music.url = QUrl::fromLocalFile(musicFile(v));
        music.name = QStringLiteral("music");
        music.duration = v.editLength() + 1;
        music.hasAudio = true;
        p.media.append(music);
        Clip bed;
        bed.mediaID = music.id;
        bed.name = music.name;
        bed.duration = at;
        bed.gainDB = kMusicGainDB;
        const auto free = std::find_if(p.tracks.begin(), p.tracks.end(),
            [](const Track& t) { return t.kind == TrackKind::audio && t.clips.isEmpty(); });
        if (free == p.tracks.end())
            return std::nullopt;
        free->clips.append(bed);
    }
    QList<double> titles {1.0};
    if (!v.fitted())
        titles.append(at - 6);
    for (const double start : titles) {
        Clip t;
        t.name = QStringLiteral("Title");
        t.kind = Clip::ClipKind::title;
        t.start = start;
        t.duration = 4;
        TitleSettings look;
        look.text = QStringLiteral("A Dressed Edit");
        t.title = look;
        p.tracks[0].clips.append(t);
    }
    return p;
}

// The floor: the same seconds of the sources decoded one after another (the mixed and the user's
// fitted into the frame as tavrix fits them: turned upright, scaled, padded, at 30 fps) and encoded
// as tavrix encodes them; the user's clips' sound joined the same way, mixed with the music bed at
// the bed's gain and encoded as tavrix encodes sound (AAC, 256 kb/s, 48 kHz, stereo).
QStringList floorArgs(const Variant& v, const QString& out)
{
    QStringList args {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    QString filter;
    const int clips = int(v.clips.size());
    for (int i = 0; i < clips; ++i) {
        const PlannedClip& c = v.clips[i];
        args << "-ss" << QString::number(c.inPoint) << "-t" << QString::number(c.length) << "-i"
             << sourceFile(v, c.source);
        if (v.fitted())
            filter += QStringLiteral("[%1:v]scale=1920:1080:force_original_aspect_ratio=decrease,"
                                     "pad=1920:1080:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=30[f%1];")
                          .arg(i);
    }
    for (int i = 0; i < clips; ++i) {
        filter += v.fitted() ? QStringLiteral("[f%1]").arg(i) : QStringLiteral("[%1:v]").arg(i);
        if (v.sound())
            filter += QStringLiteral("[%1:a]").arg(i);
    }
    filter += QStringLiteral("concat=n=%1:v=1:a=%2[v]").arg(clips).arg(v.sound() ? 1 : 0);
    QStringList sound {"-an"};
    if (v.sound()) {
        args << "-t" << QString::number(v.editLength()) << "-i" << musicFile(v);
        filter += QStringLiteral("[d];[%1:a]volume=%2dB[m];[d][m]amix=inputs=2:duration=first:normalize=0[a]")
                      .arg(clips)
                      .arg(kMusicGainDB);
        sound = {"-map", "[a]", "-c:a", "aac", "-b:a", "256k", "-ar", "48000", "-ac", "2"};
    }
    args += QStringList {"-filter_complex", filter, "-map", "[v]", "-c:v", "libx264", "-preset", "veryfast",
        "-crf", "20", "-pix_fmt", "yuv420p"};
    return args + sound + QStringList {out};
}

// VmRSS of this process in MB, 0 when unreadable.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// With TX_BENCH_MEMORY_TRACE set, a line a second on standard error while the export runs: resident
// memory and what the export's pools hold then.
class MemoryTrace {
public:
    MemoryTrace()
    {
        if (!qEnvironmentVariableIsSet("TX_BENCH_MEMORY_TRACE"))
            return;
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            for (int s = 0; !stop_; ++s) {
                const struct mallinfo2 heap = mallinfo2();
                std::fprintf(stderr,
                    "%3d s  rss %6.0f MB  heap %4.0f used %4.0f free %4.0f mapped MB  decoders %d (parked "
                    "%d, %4.0f "
                    "MB)  pictures %4.0f MB  floats %4.0f out %4.0f kept  tiles %4.0f MB\n",
                    s, residentMB(), double(heap.uordblks) / (1 << 20), double(heap.fordblks) / (1 << 20),
                    double(heap.hblkhd) / (1 << 20), VideoStreamDecoder::liveCount(),
                    DecoderShelf::shared().parkedCount(),
                    double(DecoderShelf::shared().parkedBytes()) / (1 << 20),
                    double(ff::pooledPictureBytes()) / (1 << 20),
                    double(FloatBufferPool::shared().handedOutBytes()) / (1 << 20),
                    double(FloatBufferPool::shared().keptBytes()) / (1 << 20),
                    double(TileArena::heldBytes()) / (1 << 20));
                changed_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; });
            }
        });
    }
    ~MemoryTrace()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

int exportMode(const QString& projectFile, const QString& out)
{
    const MemoryTrace trace;
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const std::optional<Project> project = Project::decode(file.readAll());
    if (!project)
        return 1;
    Exporter::Settings settings;
    settings.build.cachesFolder = QFileInfo(projectFile).dir().filePath(QStringLiteral("caches"));
    settings.encoderSpeed = QStringLiteral("veryfast");
    settings.encoderQuality = 20;
    const auto error = Exporter::exportProject(*project, out, Exporter::Format::h264, {}, settings);
    if (error)
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error->message));
    else
        std::printf("decoded video frames %llu, converted to BGRA %llu; decoded pictures made %zu, BGRA "
                    "frames made %llu\n",
            static_cast<unsigned long long>(DecodeStats::videoFrames()),
            static_cast<unsigned long long>(DecodeStats::bgraConversions()), ff::pooledPicturesMade(),
            static_cast<unsigned long long>(PixelBuffer::madeCount()));
    return error ? 1 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// One length's medians, for the closing table.
struct LengthRow {
    QString tag;
    double frames = 0;
    double tavrixCpu = 0, tavrixWall = 0, tavrixPeak = 0;
    double floorCpu = 0, floorWall = 0, floorPeak = 0;
    QByteArray decoded;
    QString outputs; // both outputs' frames and seconds of sound
};

// The seconds of a file's first sound stream as the ffprobe program reads them from the container;
// nullopt when there is none or it cannot be read.
std::optional<double> soundSeconds(const QString& file)
{
    QProcess p;
    p.setProgram("ffprobe");
    p.setArguments({"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration", "-of",
        "csv=p=0", file});
    p.start();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double s = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional(s) : std::nullopt;
}

// Both outputs' frames and seconds of sound, and whether they agree: the same frames, and sound
// within a frame's time of each other.
QString compareOutputs(const QString& tavrix, const QString& floor)
{
    const std::optional<long long> frames[2]
        = {bench::videoFrameCount(tavrix, 60000), bench::videoFrameCount(floor, 60000)};
    const std::optional<double> sound[2] = {soundSeconds(tavrix), soundSeconds(floor)};
    const auto count
        = [](const std::optional<long long>& n) { return n ? QString::number(*n) : QStringLiteral("?"); };
    const auto seconds = [](const std::optional<double>& s) {
        return s ? QString::number(*s, 'f', 3) : QStringLiteral("none");
    };
    const bool agree = frames[0] && frames[0] == frames[1] && sound[0].has_value() == sound[1].has_value()
        && (!sound[0] || std::abs(*sound[0] - *sound[1]) <= 1.0 / 30);
    return QStringLiteral("frames %1 (floor %2), sound %3 s (floor %4 s): %5")
        .arg(count(frames[0]), count(frames[1]), seconds(sound[0]), seconds(sound[1]),
            agree ? QStringLiteral("they agree") : QStringLiteral("THEY DIFFER"));
}

// Makes the sources and the project of `variant` and runs both sides `reps` times in turn; none
// when a run failed. With prepareOnly, only makes them and prints the project's path.
std::optional<LengthRow> measure(const QString& program, const Variant& variant, int reps, bool prepareOnly)
{
    if (!makeSources(variant)) {
        std::fprintf(stderr, "the ffmpeg program could not make the sources\n");
        return std::nullopt;
    }
    LengthRow row;
    row.tag = QStringLiteral("%1-%2s").arg(QLatin1String(variant.tagName())).arg(variant.editLength());
    const QString projectFile = mediaPath(QStringLiteral("dressed-%1.tavrix").arg(row.tag));
    const std::optional<Project> project = dressedEdit(variant);
    const std::optional<QByteArray> text = project ? Project::encode(*project) : std::nullopt;
    QFile file(projectFile);
    if (!text || !file.open(QIODevice::WriteOnly) || file.write(*text) != text->size())
        return std::nullopt;
    file.close();
    if (prepareOnly) {
        std::printf("%s\n", qPrintable(projectFile));
        return row;
    }

    double load[3] {};
    getloadavg(load, 3);
    std::printf("%s: %d cores usable; load average %.2f %.2f %.2f; %s\n", qPrintable(row.tag), usableCores(),
        load[0], load[1], load[2], qPrintable(bench::levelLine()));
    std::fflush(stdout);
    std::vector<double> cpu[2], wall[2], peak[2];
    const QString tavrixOut = mediaPath(QStringLiteral("tavrix-%1.mp4").arg(row.tag));
    const QString floorOut = mediaPath(QStringLiteral("floor-%1.mp4").arg(row.tag));
    for (int rep = 0; rep < reps; ++rep) {
        const bench::ChildRun t
            = bench::runMeasured(program, {"--export", projectFile, tavrixOut}, {}, kRunTimeoutMs);
        const bench::ChildRun f = bench::runMeasured(
            QStringLiteral("ffmpeg"), bench::ffmpegAtLevel(floorArgs(variant, floorOut)), {}, kRunTimeoutMs);
        if (!t.ok || !f.ok) {
            std::fprintf(stderr, "a run failed: %s%s\n", t.err.constData(), f.err.constData());
            return std::nullopt;
        }
        row.decoded = t.out.trimmed();
        for (const auto& [side, run] : {std::pair {0, &t}, std::pair {1, &f}}) {
            cpu[side].push_back(run->cpuSeconds);
            wall[side].push_back(run->wallSeconds);
            peak[side].push_back(run->peakMB);
        }
    }
    row.frames = variant.editLength() * 30;
    row.tavrixCpu = median(cpu[0]);
    row.tavrixWall = median(wall[0]);
    row.tavrixPeak = median(peak[0]);
    row.floorCpu = median(cpu[1]);
    row.floorWall = median(wall[1]);
    row.floorPeak = median(peak[1]);
    row.outputs = compareOutputs(tavrixOut, floorOut);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--export"))
        return exportMode(args[2], args[3]);
    int reps = 3;
    bool prepareOnly = false;
    Sources set = Sources::six;
    std::vector<double> lengths {60};
    for (const QString& a : args.mid(1)) {
        const QString value = a.section(u'=', 1);
        if (a.startsWith(QStringLiteral("--reps=")))
            reps = std::max(1, value.toInt());
        else if (a == QStringLiteral("--sources=mixed"))
            set = Sources::mixed;
        else if (a == QStringLiteral("--sources=user"))
            set = Sources::user;
        else if (a == QStringLiteral("--sources=cheap"))
            set = Sources::cheap;
        else if (a == QStringLiteral("--sources=fresh"))
            set = Sources::fresh;
        else if (a.startsWith(QStringLiteral("--length=")) || a.startsWith(QStringLiteral("--lengths="))) {
            lengths.clear();
            for (const QString& l : value.split(u',', Qt::SkipEmptyParts))
                if (l.toDouble() >= 8)
                    lengths.push_back(l.toDouble());
            if (lengths.empty()) {
                std::fprintf(stderr, "--lengths wants seconds of at least 8\n");
                return 2;
            }
        } else if (a.startsWith(QStringLiteral("--media-dir=")) && QDir().mkpath(value))
            keptMediaDir() = QDir(value).absolutePath();
        else if (a == QStringLiteral("--prepare"))
            prepareOnly = true;
        else if (a != QStringLiteral("--sources=six")) {
            std::fprintf(stderr,
                "usage: tx_dressed_edit_bench [--sources=six|mixed|user|cheap|fresh] [--lengths=S[,S...]] "
                "[--reps=N] "
                "[--media-dir=DIR [--prepare]]\n");
            return 2;
        }
    }

    std::vector<LengthRow> rows;
    for (const double length : lengths) {
        Variant variant;
        variant.set = set;
        variant.length = length;
        variant.plan();
        const std::optional<LengthRow> row = measure(app.applicationFilePath(), variant, reps, prepareOnly);
        if (!row)
            return 1;
        rows.push_back(*row);
    }
    if (prepareOnly)
        return 0;

    std::printf(
        "\n%d cores usable; %s; medians of %d runs\n", usableCores(), qPrintable(bench::levelLine()), reps);
    std::printf(
        "edit          frames  tavrix cpu s  floor cpu s  cpu ratio  cpu ms/f  wall s    fps  floor wall s  "
        "peak MB  floor peak MB  peak / first\n");
    for (const LengthRow& r : rows) {
        const double ratio = r.floorCpu > 0 ? r.tavrixCpu / r.floorCpu : 0;
        const double growth = rows.front().tavrixPeak > 0 ? r.tavrixPeak / rows.front().tavrixPeak : 0;
        std::printf(
            "%-12s %7.0f  %12.2f  %11.2f  %9.2f  %8.1f  %6.1f  %5.1f  %12.1f  %7.0f  %13.0f  %12.2f\n",
            qPrintable(r.tag), r.frames, r.tavrixCpu, r.floorCpu, ratio, r.tavrixCpu * 1000 / r.frames,
            r.tavrixWall, r.tavrixWall > 0 ? r.frames / r.tavrixWall : 0, r.floorWall, r.tavrixPeak,
            r.floorPeak, growth);
    }
    std::printf("goals: cpu ratio at most 1.30, peak at most 600 MB at every length and within 1.15 of the "
                "first\n");
    for (const LengthRow& r : rows)
        std::printf("%s: tavrix %s\n", qPrintable(r.tag), r.decoded.constData());
    for (const LengthRow& r : rows)
        std::printf("%s: outputs: %s\n", qPrintable(r.tag), qPrintable(r.outputs));
    return 0;
}
