// What the stems sound like: a project whose tracks carry different tones is exported to stems on
// the real builder, taps and media layer; each stem is decoded and analysed with an FFT for its
// dominant frequency, its level against the source tone, the other track's tone and its length.
#include "audio/audio_io.h"
#include "export_test_fixture.h"
#include "model/project.h"
#include "render/basic_frame_renderer.h"
#include "render/orvalle_delivery.h"
#include "tone_levels.h"

#include <QDir>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>

namespace tx::test {

namespace {

// Marks an expected level as "not there": more than 40 dB below the source tone.
constexpr double kAbsent = -std::numeric_limits<double>::infinity();
// Encoding to AAC and the FFT leave some residue at every frequency, so silence is tested as a
// hundredth of the source amplitude, not as zero.
constexpr double kAbsentBelowDB = -40;
constexpr double kLength = 2.5; // seconds: the "High" clip, the project's end

// The frequency of the strongest bin between 50 Hz and 10 kHz.
double dominantHz(const AudioIO::Decoded& audio, double seconds)
{
    // Bin 0 is the constant offset and doubles as "nothing found yet": the first bin inside the
    // range is taken whatever its size, later ones only if stronger.
    const std::vector<double> s = magnitudes(audio, seconds);
    std::size_t best = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
        const double hz = binHz(audio, k);
        if (hz >= 50 && hz <= 10000 && (best == 0 || s[k] > s[best]))
            best = k;
    }
    return binHz(audio, best);
}

// One look at a stem: at `seconds`, the tone `hz` is `db` relative to the source tone alone, or
// absent (kAbsent).
struct Listen {
    // Zero-based index into the exported files; failure messages print it plus one, to match the
    // number in the file name.
    int stem;
    double seconds;
    int hz;
    // 0 means as loud as the source tone, negative is quieter. A present tone must also be the
    // strongest in its stem at that moment.
    double db;
};

// One parameter of the suite: an edit to the base project and what must then be heard. The
// tolerance covers only tones that are present; absent ones are held to kAbsentBelowDB.
struct StemCase {
    const char* name;
    std::function<void(Project&)> edit; // applied to the base project before the export
    std::vector<Listen> listens;
    double toleranceDB = 1.0;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in StemCase's
// namespace; without it a failing case prints as raw bytes.
void PrintTo(const StemCase& c, std::ostream* os)
{
    *os << c.name;
}

// Shares one folder of generated media and one table of reference levels among all cases. The
// accessors further down are public because the case lambdas, which stand outside the class, call
// them.
class StemSound : public test::ExportFixture, public ::testing::WithParamInterface<StemCase> {
protected:
    StemSound()
        : ExportFixture(std::make_shared<BasicFrameRenderer>())
    {
    }

    static void SetUpTestSuite()
    {
        // The raw static pointer owns the folder until TearDownTestSuite deletes it, so the media
        // outlive each single test and are made just once.
        media = test::makeTempDir().release();
        // 880 Hz serves only as the level of a 440 Hz tone played twice as fast.
        for (const int hz : {440, 880, 1000})
            ASSERT_TRUE(test::makeMedia(media->filePath(QStringLiteral("tone%1.wav").arg(hz)),
                {"-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=3").arg(hz), "-ac", "2",
                    "-c:a", "pcm_s16le"}));
        // No reference level is measured for this file: its case is compared with the 48 kHz
        // stereo 440 Hz tone, which is how a level change from resampling or channel mapping would
        // show.
        ASSERT_TRUE(test::makeMedia(media->filePath("mono440.wav"),
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "1", "-c:a",
                "pcm_s16le"}));
        ASSERT_TRUE(test::makeMedia(media->filePath("movie1000.mov"),
            {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=3", "-f", "lavfi", "-i",
                "sine=frequency=1000:sample_rate=48000:duration=3", "-ac", "2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest"}));
        for (const int hz : {440, 880, 1000}) {
            // The references go through the same decoder, sample rate and level measurement as the
            // stems, so the subtraction in the test leaves only what the export changed.
            const auto tone = AudioIO::decode(media->filePath(QStringLiteral("tone%1.wav").arg(hz)), 48000);
            sourceDB[hz] = levelDB(*tone, 1.0, hz);
        }
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

public:
    using ExportFixture::clip;

    // The caller's id replaces the item's own, so that clips made in base() and in the case edits
    // can refer to the media by the suite's constant ids.
    static MediaItem item(const QString& file, const QUuid& id, bool video)
    {
        MediaItem m = mediaItem(media->filePath(file), 3, video, true, video ? SizeD {64, 36} : SizeD {});
        m.id = id;
        return m;
    }

    // "Low" carries 440 Hz for 2 s, "High" 1000 Hz for 2.5 s; a muted "Quiet" track between them
    // carries 440 Hz and gets no stem. Stem 0 is "Low", stem 1 "High".
    static Project base()
    {
        Project p;
        p.settings.width = 64;
        p.settings.height = 36;
        p.media = {item("tone440.wav", id440, false), item("tone1000.wav", id1000, false),
            item("movie1000.mov", idMovie, true), item("mono440.wav", idMono, false)};
        Track quiet = track(TrackKind::audio, "Quiet", {clip(id440, 0, 2)});
        quiet.muted = true;
        p.tracks = {track(TrackKind::audio, "Low", {clip(id440, 0, 2)}), quiet,
            track(TrackKind::audio, "High", {clip(id1000, 0, kLength)})};
        return p;
    }
    static Track& low(Project& p) { return p.tracks[0]; }
    // Index 2, because the muted "Quiet" track sits at index 1; the stem of this track is
    // nevertheless number 1.
    static Track& high(Project& p) { return p.tracks[2]; }

    static inline QTemporaryDir* media = nullptr;
    static inline std::map<int, double> sourceDB;
    static inline const QUuid id440 = QUuid::createUuid();
    static inline const QUuid id1000 = QUuid::createUuid();
    static inline const QUuid idMovie = QUuid::createUuid();
    static inline const QUuid idMono = QUuid::createUuid();
};

TEST_P(StemSound, EachStemHoldsItsOwnTrackAlone)
{
    const StemCase& k = GetParam();
    Project p = base();
    // The first case passes nullptr, and calling an empty std::function would throw.
    if (k.edit)
        k.edit(p);

    std::optional<MediaError> error;
    const QString folder = out->filePath("Stems");
    const QStringList files = OrvalleDelivery::exportStems(
        p, folder, [](double) {}, Exporter::deliveryHost(settings), &error);
    ASSERT_FALSE(error) << error->message.toStdString();
    // The numbers run on without a hole: the muted track between the two neither gets a file nor
    // uses up a number.
    ASSERT_EQ(files, (QStringList {folder + "/01 Low.m4a", folder + "/02 High.m4a"}));

    std::vector<std::shared_ptr<AudioIO::Decoded>> stems;
    for (const QString& file : files) {
        stems.push_back(AudioIO::decode(file, 48000));
        // Every stem lasts the whole project, whatever its own track's length.
        EXPECT_NEAR(double(stems.back()->frameCount()) / stems.back()->sampleRate(), kLength, 0.05)
            << file.toStdString();
    }
    for (const Listen& l : k.listens) {
        const auto& stem = *stems[std::size_t(l.stem)];
        // Both levels are in dB, so the difference is a ratio: half the amplitude gives about
        // -6.02. A case listening for a frequency not measured in SetUpTestSuite makes at() throw.
        const double db = levelDB(stem, l.seconds, l.hz) - sourceDB.at(l.hz);
        const QString where
            = QStringLiteral("stem %1 at %2 s, %3 Hz").arg(l.stem + 1).arg(l.seconds).arg(l.hz);
        // Exact comparison is fine here, since kAbsent is infinity and is never computed.
        if (l.db == kAbsent) {
            EXPECT_LT(db, kAbsentBelowDB) << where.toStdString();
        } else {
            EXPECT_NEAR(db, l.db, k.toleranceDB) << where.toStdString();
            // The level alone would not show a louder foreign tone, so the strongest bin must lie
            // at the expected frequency too, within 6 Hz to allow for bin width.
            EXPECT_NEAR(dominantHz(stem, l.seconds), l.hz, 6.0) << where.toStdString();
        }
    }
}

// A peak band of the equaliser at 440 Hz, 18 dB down.
AudioFX cut440()
{
    AudioFX fx;
    fx.kind = AudioFXKind::eq;
    fx.params = {{"f1", 440}, {"g1", -18}, {"q1", 1}};
    return fx;
}

// About -6.02 dB, the level of a volume of 0.5; twice that, -12.04 dB, stands for 0.25.
const double kHalf = 20 * std::log10(0.5);

INSTANTIATE_TEST_SUITE_P(Cases, StemSound,
    ::testing::Values(
        StemCase {"each_tone_in_its_own_stem", nullptr,
            {{0, 1.0, 440, 0}, {0, 1.0, 1000, kAbsent}, {1, 1.0, 1000, 0}, {1, 1.0, 440, kAbsent},
                {1, 2.25, 1000, 0}, {0, 2.25, 440, kAbsent}, {0, 2.25, 1000, kAbsent}}},
        StemCase {"a_soloed_track_silences_no_other_stem", [](Project& p) { StemSound::high(p).solo = true; },
            {{0, 1.0, 440, 0}, {0, 1.0, 1000, kAbsent}, {1, 1.0, 1000, 0}, {1, 1.0, 440, kAbsent}}},
        StemCase {"clip_and_track_volume_show_in_their_own_stem",
            [](Project& p) {
                StemSound::low(p).clips[0].volume.value = 0.5;
                StemSound::high(p).volume = 0.25;
            },
            {{0, 1.0, 440, kHalf}, {1, 1.0, 1000, 2 * kHalf}, {1, 1.0, 440, kAbsent}}},
        StemCase {"clip_gain_volume_keys_and_fades_show",
            [](Project& p) {
                // At 0.5 s the one-second fade is halfway, so half the amplitude and the -6 dB
                // gain add up to about -12 dB; at 1.5 s the gain alone remains.
                Clip& c = StemSound::low(p).clips[0];
                c.fadeIn = 1.0;
                c.gainDB = -6;
                Clip& h = StemSound::high(p).clips[0];
                // Between the keys at 1 s and 2 s the volume falls from 1 to 0.25, giving 0.625 at
                // 1.5 s, about -4.1 dB. After the last key it stays at 0.25, heard at 2.25 s.
                h.volume.keys = {{0, 1, false}, {1, 1, false}, {2, 0.25, false}};
            },
            {{0, 0.5, 440, kHalf - 6}, {0, 1.5, 440, -6}, {1, 0.5, 1000, 0}, {1, 2.25, 1000, 2 * kHalf},
                {1, 1.5, 1000, 20 * std::log10(0.625)}}},
        StemCase {"a_muted_clip_is_silent_in_its_tracks_stem",
            [](Project& p) {
                Clip first = StemSound::clip(StemSound::id440, 0, 1);
                first.muted = true;
                Clip second = StemSound::clip(StemSound::id440, 1, 1);
                // The second clip continues the source where the muted first one would have ended,
                // so sound is expected from 1 s on and silence before it.
                second.inPoint = 1;
                StemSound::low(p).clips = {first, second};
            },
            {{0, 0.5, 440, kAbsent}, {0, 1.5, 440, 0}}},
        StemCase {"a_track_effect_shows_in_its_own_stem_only",
            [](Project& p) { StemSound::low(p).audioFX = QList<AudioFX> {cut440()}; },
            {{0, 1.0, 440, -18}, {1, 1.0, 1000, 0}}, 1.5},
        StemCase {"the_master_volume_applies_to_every_stem", [](Project& p) { p.masterVolume = 0.5; },
            {{0, 1.0, 440, kHalf}, {1, 1.0, 1000, kHalf}}},
        StemCase {"a_late_clip_keeps_its_place_in_the_stem",
            [](Project& p) {
                // The clip now fills 1 to 2 s. Silence at 0.5 s shows that the stem starts with
                // the project, not with its first clip.
                StemSound::low(p).clips[0].start = 1;
                StemSound::low(p).clips[0].duration = 1;
            },
            {{0, 0.5, 440, kAbsent}, {0, 1.5, 440, 0}, {1, 0.5, 1000, 0}}},
        StemCase {"a_faster_clip_without_kept_pitch_sounds_higher",
            [](Project& p) {
                StemSound::low(p).clips[0].speed = 2;
                // At double speed 1.25 s of timeline uses 2.5 s of the 3 s source, so the clip
                // does not run out. Without kept pitch 440 Hz becomes 880 Hz, measured against the
                // 880 Hz reference.
                StemSound::low(p).clips[0].duration = 1.25;
                StemSound::low(p).clips[0].keepPitch = false;
            },
            {{0, 0.6, 880, 0}, {0, 0.6, 440, kAbsent}}},
        StemCase {"a_mono_44_1_khz_source_keeps_its_level",
            [](Project& p) { StemSound::low(p).clips[0].mediaID = StemSound::idMono; },
            {{0, 1.0, 440, 0}, {1, 1.0, 1000, 0}}},
        StemCase {"sound_of_a_video_track",
            [](Project& p) {
                // The track kind and the media change together: the movie carries the same 1000 Hz
                // tone beside its picture, so the expected stem is the same as from an audio
                // track.
                StemSound::high(p).kind = TrackKind::video;
                StemSound::high(p).clips[0].mediaID = StemSound::idMovie;
            },
            {{1, 1.0, 1000, 0}, {1, 1.0, 440, kAbsent}, {0, 1.0, 1000, kAbsent}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tx::test
