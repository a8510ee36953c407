// Words only where there is speech: a click track, chords, and noise give no words, while speech
// alone and speech mixed over music are still heard from the start of each sentence. The sounds are
// made once per build: sentences by espeak-ng, music and clicks by FFmpeg's lavfi sources, and the
// mix by FFmpeg's amix.
#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/speech_fixtures.h"
#include "platform/speech/voice_activity.h"
#include "platform/speech/wav_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace tx {
namespace {

using test::runProgram;

const QString gateProgram = QStringLiteral(TX_SPEECH_PROGRAM);

// Four sentences with a second of silence after each; the sound is about 20 s long.
const QStringList gateSentences = {
    test::spokenSentences[0], test::spokenSentences[2], test::spokenSentences[5], test::spokenSentences[7]};

// Harmonic-rich notes: a fundamental and two overtones.
QString gateNote(const QString& hertz)
{
    return QStringLiteral("(sin(2*PI*%1*t)+0.5*sin(4*PI*%1*t)+0.33*sin(6*PI*%1*t))").arg(hertz);
}

// A major triad on `root` (an expression of t), at a moderate level.
QString gateTriad(const QString& root)
{
    return QStringLiteral("0.1*(%1+%2+%3)")
        .arg(gateNote(root), gateNote(QStringLiteral("(%1)*1.26").arg(root)),
            gateNote(QStringLiteral("(%1)*1.498").arg(root)));
}

// The chords of a song: a new one every two seconds.
const QString gateChanges = gateTriad(
    QStringLiteral("if(lt(mod(t,8),2),261.63,if(lt(mod(t,8),4),349.23,if(lt(mod(t,8),6),392,220)))"));

struct GateSound {
    const char* name;
    QString expression; // for aevalsrc, or empty for another source
    QString source; // a whole lavfi source
};

// Sounds that hold no speech.
const GateSound gateNoSpeech[] = {
    // 120 bpm: a short 1.8 kHz ping with a burst of noise on every beat.
    {"click track",
        QStringLiteral("0.6*exp(-mod(t,0.5)*80)*sin(2*PI*1800*t)+0.3*exp(-mod(t,0.5)*200)*(random(0)*2-1)"),
        {}},
    // A woodblock: a lower, longer ring on every beat.
    {"woodblock",
        QStringLiteral("0.6*exp(-mod(t,0.5)*25)*sin(2*PI*900*t)+0.3*exp(-mod(t,0.5)*60)*(random(0)*2-1)"),
        {}},
    {"held chord", gateTriad(QStringLiteral("261.63")), {}},
    {"chord changes", gateChanges, {}},
    {"pink noise", {}, QStringLiteral("anoisesrc=c=pink:a=0.2:d=20:r=16000")},
};

QString gateFixtures()
{
    QByteArray recipe = "speech gate 2\n" + gateSentences.join(u'\n').toUtf8() + gateChanges.toUtf8();
    for (const GateSound& s : gateNoSpeech)
        recipe += s.expression.toUtf8() + s.source.toUtf8();
    return test::sharedFixtureDir(QStringLiteral("speech-gate"), recipe, [](const QString& dir) {
        auto make = [&dir](const QString& name, const QStringList& input) {
            return test::makeMedia(QDir(dir).filePath(name),
                input
                    + QStringList {QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                        QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
        };
        for (const GateSound& s : gateNoSpeech) {
            const QString source = s.source.isEmpty()
                ? QStringLiteral("aevalsrc='%1':s=16000:d=20").arg(s.expression)
                : s.source;
            if (!make(QString::fromLatin1(s.name) + QStringLiteral(".wav"),
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source}))
                return false;
        }
        // One short word alone, a second into three seconds.
        const std::optional<test::Spoken> word = test::speakSentences(
            {QStringLiteral("Yes.")}, 2.0, QDir(dir).filePath(QStringLiteral("word.wav")));
        if (!word
            || !make(QStringLiteral("lone word.wav"),
                {QStringLiteral("-i"), word->path, QStringLiteral("-af"), QStringLiteral("adelay=1000")}))
            return false;
        const std::optional<test::Spoken> spoken
            = test::speakSentences(gateSentences, 1.0, QDir(dir).filePath(QStringLiteral("speech.wav")));
        if (!spoken)
            return false;
        QFile starts(QDir(dir).filePath(QStringLiteral("starts.txt")));
        if (!starts.open(QIODevice::WriteOnly))
            return false;
        for (const double s : spoken->starts)
            starts.write(QByteArray::number(s, 'f', 4) + '\n');
        starts.close();
        // The same speech over the chord changes, both at their own level.
        return make(QStringLiteral("speech over music.wav"),
            {QStringLiteral("-i"), spoken->path, QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("aevalsrc='%1':s=16000:d=30").arg(gateChanges),
                QStringLiteral("-filter_complex"), QStringLiteral("amix=inputs=2:duration=first")});
    });
}

class SpeechGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = gateFixtures();
        ASSERT_FALSE(fixtures.isEmpty());
        QFile f(QDir(fixtures).filePath(QStringLiteral("starts.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                starts.append(line.toDouble());
        ASSERT_EQ(starts.size(), gateSentences.size());
    }
    QString sound(const QString& name) const
    {
        return QDir(fixtures).filePath(name + QStringLiteral(".wav"));
    }
    std::vector<VoiceActivity::Span> spansOf(const QString& name) const
    {
        const std::optional<WavFile::Sound> s = WavFile::read(sound(name));
        EXPECT_TRUE(s && s->rate == 16000) << name.toStdString();
        if (!s)
            return {};
        return VoiceActivity::speech(s->samples.data(), s->samples.size());
    }

    QString fixtures;
    QList<double> starts;
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    OnDeviceRecognizer recognizer {OnDeviceRecognizer::Options {dir->path(), gateProgram, nullptr, {}}};
    std::atomic<bool> cancelled {false};
};

TEST_F(SpeechGateTest, SoundsWithoutSpeechHaveNoSpeechAndGiveNoWords)
{
    for (const GateSound& s : gateNoSpeech) {
        SCOPED_TRACE(s.name);
        const std::vector<VoiceActivity::Span> spans = spansOf(QString::fromLatin1(s.name));
        for (const VoiceActivity::Span& span : spans)
            ADD_FAILURE() << "speech from " << span.start << " to " << span.end << " s";
        const SpeechRecognizer::Result result
            = recognizer.recognize(QStringLiteral("en-US"), sound(QString::fromLatin1(s.name)), cancelled);
        EXPECT_TRUE(result.segments.isEmpty())
            << result.segments.size() << " words, the first " << result.segments.value(0).text.toStdString();
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, SpeechError::noSpeechCode);
    }
}

// Each sentence is found as speech from its start, and the recogniser's first word of it starts
// within half a second of the sentence, alone and over music; nothing is heard before the first.
TEST_F(SpeechGateTest, SpeechAloneAndOverMusicIsHeardFromEachSentence)
{
    for (const QString& name : {QStringLiteral("speech"), QStringLiteral("speech over music")}) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<VoiceActivity::Span> spans = spansOf(name);
        for (const double start : starts)
            EXPECT_TRUE(VoiceActivity::touches(spans, start, start + 0.3)) << "sentence at " << start;
        const SpeechRecognizer::Result result
            = recognizer.recognize(QStringLiteral("en-US"), sound(name), cancelled);
        ASSERT_FALSE(result.error) << result.error->description.toStdString();
        ASSERT_FALSE(result.segments.isEmpty());
        EXPECT_GE(result.segments.front().start, starts.front() - 0.5);
        for (int i = 0; i < starts.size(); ++i) {
            const auto first = std::find_if(result.segments.begin(), result.segments.end(),
                [&](const SpeechSegment& s) { return s.start >= starts[i] - 0.5; });
            ASSERT_NE(first, result.segments.end()) << "nothing heard of sentence " << i;
            EXPECT_NEAR(first->start, starts[i], 0.5)
                << "sentence " << i << " heard as " << first->text.toStdString();
        }
    }
}

// The speech fixture scaled so that its loudest sample lies `dB` from full scale, written to `path`
// and read back.
std::optional<WavFile::Sound> speechAtLevel(const WavFile::Sound& speech, double dB, const QString& path)
{
    int peak = 1;
    for (const std::int16_t v : speech.samples)
        peak = std::max(peak, std::abs(int(v)));
    const double gain = std::pow(10.0, dB / 20) * 32767.0 / peak;
    std::vector<float> scaled;
    scaled.reserve(speech.samples.size());
    for (const std::int16_t v : speech.samples)
        scaled.push_back(float(v * gain / 32767.0));
    if (!WavFile::write(scaled, 16000, path))
        return std::nullopt;
    return WavFile::read(path);
}

// Speech is heard at every level a recording comes at, from very quiet to full scale: each
// sentence is found as speech from its start, and the recogniser hears words of each.
TEST_F(SpeechGateTest, SpeechIsHeardFromQuietToFullScale)
{
    const std::optional<WavFile::Sound> speech = WavFile::read(sound(QStringLiteral("speech")));
    ASSERT_TRUE(speech);
    for (const double dB : {-60.0, -45.0, -30.0, -15.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << "peak " << dB << " dBFS");
        const QString path = QDir(dir->path()).filePath(QStringLiteral("speech %1.wav").arg(dB));
        const std::optional<WavFile::Sound> scaled = speechAtLevel(*speech, dB, path);
        ASSERT_TRUE(scaled);
        const std::vector<VoiceActivity::Span> spans
            = VoiceActivity::speech(scaled->samples.data(), scaled->samples.size());
        for (const double start : starts)
            EXPECT_TRUE(VoiceActivity::touches(spans, start, start + 0.3)) << "sentence at " << start;
        const SpeechRecognizer::Result result
            = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
        ASSERT_FALSE(result.error) << result.error->description.toStdString();
        for (int i = 0; i < starts.size(); ++i) {
            const double end = i + 1 < starts.size() ? starts[i + 1] - 0.5 : 1e9;
            EXPECT_TRUE(std::any_of(result.segments.begin(), result.segments.end(),
                [&](const SpeechSegment& s) { return s.start >= starts[i] - 0.5 && s.start < end; }))
                << "nothing heard of sentence " << i;
        }
    }
}

// Quiet sounds without speech stay without it: noise and hum as low as quiet speech, and the
// lowest bit of a 16-bit recording's noise; the recogniser hears no words in them.
TEST_F(SpeechGateTest, QuietNoiseAndHumHaveNoSpeech)
{
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0, 1);
    const std::size_t length = 10 * 16000;
    const auto peakAt = [](double dB) { return float(std::pow(10.0, dB / 20)); };
    const struct {
        const char* what;
        std::function<float(std::size_t)> sample;
    } sounds[] = {
        {"white noise at -45 dBFS", [&](std::size_t) { return peakAt(-45) * gauss(random) / 3; }},
        {"white noise at -60 dBFS", [&](std::size_t) { return peakAt(-60) * gauss(random) / 3; }},
        {"hum at -45 dBFS",
            [&](std::size_t i) {
                const double t = double(i) / 16000;
                return peakAt(-45)
                    * float(0.6 * std::sin(2 * M_PI * 50 * t) + 0.4 * std::sin(2 * M_PI * 150 * t));
            }},
        {"the lowest bit", [&](std::size_t) { return float(std::lround(gauss(random))) / 32767.0f; }},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.what);
        std::vector<float> samples(length);
        for (std::size_t i = 0; i < length; ++i)
            samples[i] = s.sample(i);
        const QString path = QDir(dir->path()).filePath(QString::fromLatin1(s.what) + QStringLiteral(".wav"));
        ASSERT_TRUE(WavFile::write(samples, 16000, path));
        const std::optional<WavFile::Sound> written = WavFile::read(path);
        ASSERT_TRUE(written);
        for (const VoiceActivity::Span& span :
            VoiceActivity::speech(written->samples.data(), written->samples.size()))
            ADD_FAILURE() << "speech from " << span.start << " to " << span.end << " s";
        const SpeechRecognizer::Result result
            = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
        EXPECT_TRUE(result.segments.isEmpty())
            << result.segments.size() << " words, the first " << result.segments.value(0).text.toStdString();
    }
}

// A single short word is enough to count as speech.
TEST_F(SpeechGateTest, ALoneShortWordIsSpeech)
{
    const std::vector<VoiceActivity::Span> spans = spansOf(QStringLiteral("lone word"));
    ASSERT_EQ(spans.size(), 1u);
    // The word begins a little after the second, where its sound does.
    EXPECT_GT(spans.front().start, 0.8);
    EXPECT_LT(spans.front().start, 1.3);
    EXPECT_LT(spans.front().end, 2.0);
}

// A music bed before the speech starts and after it ends gives no words there.
TEST_F(SpeechGateTest, MusicAroundSpeechGivesNoWordsOutsideIt)
{
    const std::optional<WavFile::Sound> speech = WavFile::read(sound(QStringLiteral("speech")));
    const std::optional<WavFile::Sound> music = WavFile::read(sound(QStringLiteral("chord changes")));
    ASSERT_TRUE(speech && music);
    // Eight seconds of music, the first sentence over more music, then music alone again.
    const std::size_t lead = 8 * 16000;
    const std::size_t sentence = std::size_t((starts[1] - 0.5) * 16000);
    std::vector<float> mixed;
    for (std::size_t i = 0; i < music->samples.size(); ++i) {
        const float bed = float(music->samples[i]) / 32768.0f;
        const bool speaking = i >= lead && i - lead < sentence;
        mixed.push_back(0.5f * bed + (speaking ? 0.5f * float(speech->samples[i - lead]) / 32768.0f : 0.0f));
    }
    const QString path = QDir(dir->path()).filePath(QStringLiteral("bed.wav"));
    ASSERT_TRUE(WavFile::write(mixed, 16000, path));
    const double from = 8 + starts[0], to = 8 + (starts[1] - 0.5);
    const SpeechRecognizer::Result result = recognizer.recognize(QStringLiteral("en-US"), path, cancelled);
    ASSERT_FALSE(result.error) << result.error->description.toStdString();
    ASSERT_FALSE(result.segments.isEmpty());
    for (const SpeechSegment& s : result.segments) {
        EXPECT_GE(s.start + s.length, from - 0.5) << s.text.toStdString() << " at " << s.start;
        EXPECT_LE(s.start, to + 0.5) << s.text.toStdString() << " at " << s.start;
    }
}

TEST(VoiceActivityEdges, TooLittleOrNoSoundHasNoSpeech)
{
    const std::vector<std::int16_t> none;
    EXPECT_TRUE(VoiceActivity::speech(none.data(), 0).empty());
    for (const std::size_t count : {std::size_t(1), std::size_t(100), std::size_t(16000 * 3)}) {
        const std::vector<std::int16_t> silence(count, 0), level(count, 12000), full(count, -32768);
        EXPECT_TRUE(VoiceActivity::speech(silence.data(), count).empty()) << count;
        EXPECT_TRUE(VoiceActivity::speech(level.data(), count).empty()) << count;
        EXPECT_TRUE(VoiceActivity::speech(full.data(), count).empty()) << count;
    }
}

TEST(VoiceActivityEdges, WordsTouchASpanWithinTheMargin)
{
    const std::vector<VoiceActivity::Span> spans {{1.0, 2.0}, {5.0, 6.0}};
    const double m = VoiceActivity::wordMargin;
    struct Case {
        double start, end;
        bool touches;
    } const cases[] = {{1.2, 1.5, true}, {0.5, 1.0 - m, true}, {0.5, 1.0 - m - 0.01, false},
        {2.0 + m, 2.5, true}, {2.0 + m + 0.01, 2.5, false}, {3.0, 4.0, false}, {0.0, 9.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(VoiceActivity::touches(spans, c.start, c.end), c.touches) << c.start << " – " << c.end;
    EXPECT_FALSE(VoiceActivity::touches({}, 0, 100));
}

} // namespace
} // namespace tx
