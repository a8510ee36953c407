// The export formats table, the job time estimate, the duration text and the stem file names.
#include "editor/export_job.h"
#include "render/export_queue.h"
#include "render/exporter.h"
#include "render/orvalle_delivery.h"

#include <functional>
#include <gtest/gtest.h>

namespace tx {

using Exporter::Format;

namespace {

// One row of expected values per format. For a folder format, ext is a word such as Stems rather
// than a file extension, and preset and type merely fill the struct: the test doesn't compare
// them.
struct FormatRow {
    Format format;
    const char* raw;
    const char* ext;
    bool folder;
    ExportSession::Preset preset;
    ExportSession::FileType type;
};

class ExportFormats : public ::testing::TestWithParam<FormatRow> { };

TEST_P(ExportFormats, TableAndRawValueRoundTrip)
{
    const FormatRow& row = GetParam();
    EXPECT_EQ(Exporter::rawValue(row.format), QString::fromUtf8(row.raw));
    EXPECT_EQ(Exporter::ext(row.format), QString::fromUtf8(row.ext));
    EXPECT_EQ(Exporter::isFolder(row.format), row.folder);
    EXPECT_EQ(Exporter::formatFromRaw(QString::fromUtf8(row.raw)), row.format);
    // Lookup is case-sensitive. This check needs a raw value with at least one capital letter, as
    // an all-lowercase one would equal its own lowered form and be found.
    EXPECT_EQ(Exporter::formatFromRaw(QString::fromUtf8(row.raw).toLower()), std::nullopt);
    if (!row.folder) {
        EXPECT_EQ(Exporter::preset(row.format), row.preset);
        EXPECT_EQ(Exporter::fileType(row.format), row.type);
    }
}

using P = ExportSession::Preset;
using T = ExportSession::FileType;
INSTANTIATE_TEST_SUITE_P(All, ExportFormats,
    ::testing::Values(FormatRow {Format::h264, "H.264 (MP4)", "mp4", false, P::highestQuality, T::mpeg4},
        FormatRow {Format::hevc, "HEVC / H.265", "mov", false, P::hevcHighestQuality, T::quickTimeMovie},
        FormatRow {
            Format::prores, "Apple ProRes 422", "mov", false, P::appleProRes422LPCM, T::quickTimeMovie},
        FormatRow {Format::prores4444, "Apple ProRes 4444 Master", "mov", false, P::appleProRes4444LPCM,
            T::quickTimeMovie},
        FormatRow {Format::stems, "Audio Stems, One File per Track", "Stems", true, P::appleM4A, T::appleM4A},
        FormatRow {Format::pngSequence, "PNG Image Sequence", "Frames", true, P::appleM4A, T::appleM4A}),
    [](const ::testing::TestParamInfo<FormatRow>& info) {
        // Test names must be unique and made of letters, digits or underscores. Three rows share
        // the extension mov, so the row's index is added, giving mov1, mov2 and mov3.
        return QString::fromUtf8(info.param.ext).toStdString() + std::to_string(info.index);
    });

TEST(ExportSourceSize, SourcesDecodeAtTheFrameSizeOnlyWhenNothingDrawsThemLarger)
{
    const QSize frame(1920, 1080);
    struct Case {
        const char* what;
        // Applied to one clip of an otherwise plain project, so each case differs from the first
        // by a single change.
        std::function<void(Clip&)> change;
        bool atFrameSize;
    } cases[] = {
        {"plain", [](Clip&) {}, true},
        {"scaled down", [](Clip& c) { c.transform.scale = Keyframed(0.5); }, true},
        {"scaled up", [](Clip& c) { c.transform.scale = Keyframed(1.01); }, false},
        {"a key above 1", [](Clip& c) { c.transform.scale.setKey(2, 1.5); }, false},
        {"keys at most 1", [](Clip& c) { c.transform.scale.setKey(2, 0.8); }, true},
        {"enabled effect", [](Clip& c) { c.effects = {EffectInstance {}}; }, false},
        {"disabled effect",
            [](Clip& c) {
                EffectInstance off;
                // A disabled effect must not count, so having a non-empty effects list isn't
                // enough to lift the limit.
                off.enabled = false;
                c.effects = {off};
            },
            true},
        {"transition", [](Clip& c) { c.transitionIn = TransitionInstance {}; }, false},
        {"zoomed title",
            [](Clip& c) {
                c.kind = Clip::ClipKind::title;
                // Three times the size would lift the limit on a clip of the default kind, but a
                // title's zoom must leave it in place.
                c.transform.scale = Keyframed(3);
            },
            true},
    };
    for (const Case& k : cases) {
        Project p;
        Clip plain, changed;
        // Four seconds puts the scale keys set at 2 inside the clip.
        plain.duration = changed.duration = 4;
        k.change(changed);
        // The plain clip on the next track would allow the frame size by itself, so one clip drawn
        // larger is enough to lift the limit for the whole project.
        p.tracks[1].clips = {changed};
        p.tracks[2].clips = {plain};
        // An empty QSize means no limit: a scale of 0.5 gives 1920 × 1080, while 1.01 gives
        // QSize().
        EXPECT_EQ(Exporter::maximumSourceSize(p, frame), k.atFrameSize ? frame : QSize()) << k.what;
    }
}

TEST(ExportFormatList, AllCasesInMenuOrderAndUnknownTextsGiveNone)
{
    EXPECT_EQ(Exporter::allCases(),
        (QList<Format> {Format::h264, Format::hevc, Format::prores, Format::prores4444, Format::stems,
            Format::pngSequence}));
    EXPECT_EQ(Exporter::formatFromRaw(QStringLiteral("Apple ProRes 422")), Format::prores);
    // Near misses of real values: empty, a prefix, lower case and a trailing space. The whole text
    // has to match, with no trimming or guessing.
    for (const char* text : {"", "H.264", "h.264 (mp4)", "PNG Image Sequence "})
        EXPECT_EQ(Exporter::formatFromRaw(QString::fromUtf8(text)), std::nullopt) << text;
    // This machine's FFmpeg has the encoders of the default formats.
    EXPECT_TRUE(Exporter::isAvailable(Format::h264));
    EXPECT_TRUE(Exporter::isAvailable(Format::pngSequence));
}

TEST(ExportClock, RoundsToWholeSecondsAndAddsHoursFromAnHourOn)
{
    // Rounding has to come before the split into minutes: 59.5 becomes 60 and shows as 1:00, not
    // 0:60. 3599.4 rounds down to 3599 and stays just short of the form with hours, and 3725 is 1
    // h, 2 min and 5 s.
    const std::pair<double, const char*> cases[] = {{0, "0:00"}, {59.5, "1:00"}, {75, "1:15"},
        {3599.4, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36000, "10:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ExportQueue::clock(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(ExportRemaining, OnlyForARunningJobPastTwoPercent)
{
    // Both the start and the present are passed in, so the estimate doesn't depend on the real
    // clock.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'000'000);
    ExportJob job(QStringLiteral("a.mp4"), QUrl::fromLocalFile("/tmp/a.mp4"), Format::h264, Project {},
        ExportJob::State::running(), 0.25, start);
    const QDateTime now = start.addSecs(10);
    ASSERT_TRUE(job.remaining(now).has_value());
    EXPECT_DOUBLE_EQ(*job.remaining(now), 30.0); // 10 s for a quarter: 30 s for the rest

    // The limit itself is excluded: at exactly 2% there is no estimate yet.
    job.progress = 0.02;
    EXPECT_EQ(job.remaining(now), std::nullopt);
    // Well past the limit, so that only the state can be the reason for having no estimate.
    job.progress = 0.5;
    for (const ExportJob::State& s : {ExportJob::State::queued(), ExportJob::State::done(),
             ExportJob::State::cancelled(), ExportJob::State::failed(QStringLiteral("x"))}) {
        job.state = s;
        EXPECT_EQ(job.remaining(now), std::nullopt);
    }
    // Running again at 50%, so only the missing start time can withhold the estimate.
    job.state = ExportJob::State::running();
    job.started.reset();
    EXPECT_EQ(job.remaining(now), std::nullopt);
}

TEST(StemNames, NumberedSlashesReplacedControlsDroppedCappedAndUnique)
{
    // Shared by all the calls below: stemName records the names it gives out here, which is how a
    // later call notices a repeat. The index counts from 0 and the printed number from 1, with two
    // digits.
    QSet<QString> used;
    EXPECT_EQ(OrvalleDelivery::stemName(0, QStringLiteral("Music"), used), QStringLiteral("01 Music"));
    EXPECT_EQ(
        OrvalleDelivery::stemName(1, QStringLiteral("Voice/Over"), used), QStringLiteral("02 Voice-Over"));
    // Tab, newline, U+0007 and U+0085 vanish without a space or dash in their place, so the check
    // covers control characters above ASCII too.
    EXPECT_EQ(OrvalleDelivery::stemName(2, QStringLiteral("a\tb\nc\u0007d\u0085e"), used),
        QStringLiteral("03 abcde"));
    // A name that comes out the same as an earlier one gets " 2" until it is new.
    EXPECT_EQ(OrvalleDelivery::stemName(0, QStringLiteral("Music"), used), QStringLiteral("01 Music 2"));
    // The suffix goes onto the last name tried: 01 Music is taken, then 01 Music 2 is too, so the
    // result ends in 2 2 rather than 3.
    EXPECT_EQ(OrvalleDelivery::stemName(0, QStringLiteral("Music"), used), QStringLiteral("01 Music 2 2"));
    // An empty track name is allowed and leaves just the number and its space.
    EXPECT_EQ(OrvalleDelivery::stemName(9, QString(), used), QStringLiteral("10 "));

    // 300 two-byte letters: cut at 200 bytes of UTF-8 without splitting one.
    const QString longName = QString(300, QChar(0x00E9));
    const QString capped = OrvalleDelivery::stemName(3, longName, used);
    EXPECT_LE(capped.toUtf8().size(), OrvalleDelivery::maxNameBytes);
    // The number prefix counts towards the limit: 3 + 98 × 2 = 199, and one more letter would make
    // 201.
    EXPECT_EQ(capped.toUtf8().size(), 199); // "04 " (3 bytes) + 98 letters; a 99th would pass 200
    EXPECT_TRUE(capped.startsWith(QStringLiteral("04 \u00E9")));
    // A letter outside the basic plane (a surrogate pair, 4 bytes) is kept whole or left out.
    QString notes(60, QChar(u'x'));
    // Uncut, this name would take 3 + 60 + 50 × 4 = 263 bytes. The 34 notes that fit bring it to
    // 199, as a 35th would make 203.
    for (int i = 0; i < 50; ++i)
        notes += QStringLiteral("\U0001F3B5");
    const QString emoji = OrvalleDelivery::stemName(4, notes, used);
    EXPECT_EQ(emoji.toUtf8().size(), 199); // "05 " + 60 letters + 34 notes of 4 bytes
    // A high surrogate at the end would mean the last pair was cut in half.
    EXPECT_FALSE(emoji.back().isHighSurrogate());
}

} // namespace

} // namespace tx
