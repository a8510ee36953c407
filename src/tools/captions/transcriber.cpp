/*
 * Turns a stretch of a media file's sound into timed words with a recognizer that must work on
 * this computer. transcribe() refuses languages that offlineProblem() objects to, then reads the
 * sound chunk by chunk, cuts each chunk at a quiet moment, skips silence, and hands the rest to
 * the recognizer as WAV files. words() spreads the recognized segments over single words, whose
 * times are then shifted from the chunk to the file. The WAV files live in a folder named after
 * the running process, which lets sweepChunkFolders() tell folders in use from those left behind.
 * The language functions supply the list to choose from and the preselected entry.
 */
#include "tools/captions/transcriber.h"

#include "audio/decibels.h"
#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"
#include "platform/speech/wav_file.h"

#include <QChar>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tx::Transcriber {

namespace {

// For comparison only: "en_US" and "en-us" become equal, while callers hand back the identifier as
// it was listed.
QString normalised(QString id)
{
    return id.replace(u'_', u'-').toLower();
}

// When a process of this user started (clock ticks after boot, as /proc tells it); none when there
// is no such process or it is another user's. A process's identifier may be given to another one
// once it has ended; the pair of identifier and start is not.
std::optional<quint64> processStart(qint64 pid)
{
    const QByteArray folder = "/proc/" + QByteArray::number(pid);
    struct stat owner { };
    // The owner of the /proc folder is the owner of the process, so one stat call answers both
    // whether it exists and whose it is.
    if (pid <= 0 || ::stat(folder.constData(), &owner) != 0 || owner.st_uid != ::getuid())
        return std::nullopt;
    QFile stat(QString::fromLatin1(folder + "/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and brackets; the start is the 22nd field.
    const QByteArray line = stat.readAll();
    // Cutting after the last closing bracket skips the name, whatever it holds. The list then
    // begins with field 3, the state, so field 22 is at index 19.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    // value() gives an empty text when the line has too few fields, which fails to convert and
    // ends as none.
    const quint64 start = fields.value(19).toULongLong(&ok);
    return ok ? std::optional<quint64>(start) : std::nullopt;
}

// The name of a chunk folder of this process.
QString chunkFolderName()
{
    // Looked up once, since the start of a running process does not change.
    static const quint64 started = processStart(::getpid()).value_or(0);
    // sweepChunkFolders() takes this name apart again at the dot and the first hyphen, so both
    // places must change together. The UUID keeps several transcriptions of one process apart.
    return chunkFolderPrefix + QString::number(::getpid()) + u'.' + QString::number(started) + u'-'
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A folder of our own: made new with mode 0700 (failing when the name exists), removed with
// everything in it when the transcription ends, without following links inside it.
class ChunkFolder {
public:
    explicit ChunkFolder(const QString& root)
    {
        const QString name = chunkFolderName();
        QDir().mkpath(root);
        path_ = QDir(root).filePath(name);
        // mkdir creates the folder and reports an existing name in a single step, so a folder made
        // by someone else is never taken over. A failure to create the root also shows up here.
        if (::mkdir(QFile::encodeName(path_).constData(), 0700) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            // An empty path marks the failure for ok() and keeps the destructor from removing a
            // folder this object did not make.
            path_.clear();
        }
    }
    ~ChunkFolder()
    {
        if (path_.isEmpty())
            return;
        std::error_code ignored; // remove_all removes links themselves, never what they point to
        // The overload with an error code is used because a destructor must not let a file system
        // error out as an exception.
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path_).toStdString()), ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    ChunkFolder(const ChunkFolder&) = delete;
    ChunkFolder& operator=(const ChunkFolder&) = delete;

    bool ok() const { return !path_.isEmpty(); }
    const QString& error() const { return error_; }
    QString file(const QString& name) const { return QDir(path_).filePath(name); }

private:
    QString path_;
    QString error_;
};

} // namespace

QString languageName(const QString& localeID)
{
    const QLocale locale(QString(localeID).replace(u'-', u'_'));
    // Qt answers an identifier it does not know with the C locale; the identifier itself is then
    // the best name there is.
    if (locale.language() == QLocale::C || locale.name() == u"C")
        return localeID;
    const QString language = QLocale::languageToString(locale.language());
    const QString territory = QLocale::territoryToString(locale.territory());
    if (language.isEmpty())
        return localeID;
    return territory.isEmpty() ? language : language + QStringLiteral(" (") + territory + u')';
}

QList<Language> languages(const SpeechRecognizer& recognizer)
{
    QList<Language> list;
    for (const QString& id : recognizer.supportedLocales()) {
        // The recognizer is asked about on-device support only for identifiers it knows; for every
        // entry that fails either test its reason is fetched, for display beside the language.
        const bool onDevice = recognizer.knows(id) && recognizer.supportsOnDevice(id);
        list.append(
            {id, languageName(id), onDevice, onDevice ? QString() : recognizer.notOnDeviceReason(id)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted by the displayed name in the user's collation order; entries with equal names keep
    // the recognizer's order.
    std::stable_sort(list.begin(), list.end(),
        [&collator](const Language& a, const Language& b) { return collator.compare(a.name, b.name) < 0; });
    return list;
}

// Tries, in order: the user's language and region, the language with its likely region, a variant
// that works on this computer, any variant, US English, and the first entry. With "de_AT" and a
// list of en-US and de-DE, de-AT is not found and the likely region gives de-DE.
QString defaultLanguage(const QList<Language>& list, const QString& userLocale)
{
    const QLocale locale = userLocale.isEmpty() ? QLocale() : QLocale(userLocale);
    const QStringList parts = locale.name().split(u'_');
    QString language = parts.value(0).toLower();
    // The C locale names no language, so English stands in for it.
    if (language.isEmpty() || language == u"c")
        language = QStringLiteral("en");
    const QString region = parts.size() > 1 ? parts[1] : QString();
    // The likely region: Qt fills in a language's most likely territory itself.
    const QLocale likely(language);
    const QStringList likelyParts = likely.name().split(u'_', Qt::SkipEmptyParts);
    const QString likelyRegion = likelyParts.size() > 1 ? likelyParts.back() : QString();

    // Candidates form the outer loop, so the user's own region wins wherever it stands in the
    // list.
    for (const QString& candidate : {language + u'-' + region, language + u'-' + likelyRegion})
        for (const Language& l : list)
            if (normalised(l.id) == normalised(candidate))
                return l.id;
    QList<Language> sameLanguage;
    // The hyphen belongs to the prefix: without it "fi" would also match "fil-PH".
    for (const Language& l : list)
        if (normalised(l.id).startsWith(language + u'-'))
            sameLanguage.append(l);
    for (const Language& l : sameLanguage)
        if (l.onDevice)
            return l.id;
    if (!sameLanguage.isEmpty())
        return sameLanguage.front().id;
    // Callers get a usable identifier even when the recognizer lists nothing.
    if (list.isEmpty())
        return QStringLiteral("en-US");
    for (const Language& l : list)
        if (normalised(l.id) == u"en-us")
            return l.id;
    return list.front().id;
}

std::optional<QString> offlineProblem(const SpeechRecognizer& recognizer, const QString& localeID)
{
    const QString name = languageName(localeID);
    // None means the language can be recognized here. An unknown language is reported first, and
    // the recognizer's own reason takes precedence over the general advice below.
    if (!recognizer.knows(localeID))
        return QStringLiteral("This computer's speech recognizer doesn't know ") + name
            + QStringLiteral(". Pick another language.");
    if (recognizer.supportsOnDevice(localeID))
        return std::nullopt;
    if (const QString reason = recognizer.notOnDeviceReason(localeID); !reason.isEmpty())
        return reason;
    return QStringLiteral("This computer can't turn ") + name
        + QStringLiteral(
            " speech into text by itself yet, and Tavrix never sends your sound to the internet, "
            "so it stopped.\n\nTo add ")
        + name + QStringLiteral(": install a speech model for ") + name
        + QStringLiteral(" in the \"Speech Models\" folder of Tavrix's support folder. Then try again.\n\n"
                         "Or pick a language marked \"on this computer\".");
}

double rmsDB(const float* samples, std::size_t count)
{
    // No samples means no mean to take; the fixed low level avoids dividing by zero.
    if (count == 0)
        return -120;
    double sum = 0;
    // Summed in double, since a long chunk adds up many small squares that single precision would
    // partly lose.
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return gainToDB(float(std::sqrt(sum / double(count))));
}

double loudness(const std::vector<float>& samples)
{
    return rmsDB(samples.data(), samples.size());
}

// Returns how many samples to keep, so that a chunk ends in a pause and not inside a word. A
// window of 20 ms slides from `from` seconds, which must not be negative, to the end, and the cut
// goes to the middle of the quietest one. At 16000 samples a second the window is 320 samples and
// moves by 160; if the quietest starts at 800000, the cut is 800160. With no room for a window all
// samples are kept.
int quietestPoint(const std::vector<float>& samples, double rate, double from)
{
    const long long count = static_cast<long long>(samples.size());
    const long long window = static_cast<long long>(0.02 * rate);
    const long long first = static_cast<long long>(rate * from);
    const long long step = window / 2;
    long long best = count;
    if (window > 0 && count >= first + window) {
        double lowest = std::numeric_limits<float>::max();
        // A window of one sample has a step of 0, which would never advance; hence at least 1.
        for (long long at = first; at + window <= count; at += std::max(step, 1LL)) {
            double sum = 0;
            for (long long i = at; i < at + window; ++i)
                sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
            const double rms = std::sqrt(sum / double(window));
            // Strictly less, so the earliest of equally quiet windows is taken.
            if (rms < lowest) {
                lowest = rms;
                best = at + step;
            }
        }
    }
    // At least 1, even for an empty input, so a caller that advances by the result always moves
    // on.
    return int(std::max(std::min(best, count), 1LL));
}

QList<Captions::Word> words(const QList<SpeechSegment>& segments)
{
    QList<Captions::Word> out;
    for (const SpeechSegment& segment : segments) {
        const QString text = segment.text.trimmed();
        if (text.isEmpty())
            continue;
        bool allPunctuation = true;
        for (const char32_t c : text.toUcs4())
            if (!QChar::isPunct(c))
                allPunctuation = false;
        // A mark that arrives as its own segment joins the word before it, which keeps its times:
        // "Hello" and "," become "Hello,". At the very beginning there is no such word, and the
        // mark becomes an entry itself.
        if (allPunctuation && !out.isEmpty()) {
            out.back().text += text;
            continue;
        }
        const QStringList pieces = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        int total = 0;
        for (const QString& p : pieces)
            total += Captions::characterCount(p);
        // Guards the division below against a total of 0.
        const double divisor = total >= 1 ? total : 1;
        double s = segment.start;
        for (const QString& p : pieces) {
            // The segment's time is shared out by character count. With counts of 4 and 7 in a
            // segment from 2.0 s lasting 1.1 s, the words run from 2.0 to 2.4 and from 2.4 to 3.1.
            const double share = Captions::characterCount(p) * segment.length / divisor;
            out.append({p, s, s + std::max(share, shortestWord)});
            // Moves on by the true share and not by the lengthened one, so later words keep their
            // place, though a lengthened word may overlap the next.
            s += share;
        }
    }
    return out;
}

bool isNoSpeech(const SpeechError& error)
{
    // Codes mean something only within their domain, so both have to match.
    return error.domain == SpeechError::assistantDomain
        && (error.code == SpeechError::noSpeechCode || error.code == SpeechError::noSpeechCodeAlt);
}

Sound readSound(const QString& path, double start, double duration, double rate)
{
    Sound sound;
    // Assumed failed until the whole range has been read, so that each early return below reports
    // a failure.
    sound.failed = true;
    const std::shared_ptr<Asset> asset = Asset::make(path);
    if (!asset->load())
        return sound;
    const std::vector<AssetTrack> tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return sound;
    // The end of the track in the file, not of the requested range; transcribe() uses it to tell a
    // natural end from lost sound. It is set before reading, so it is known even if reading fails.
    sound.end = tracks.front().timeRange.end().seconds();
    AssetReader reader(asset);
    // Only the first audio track is heard, delivered at `rate` and as one channel, which is why
    // channels[0] is enough below.
    if (!reader.addAudioOutput(tracks.front().trackID, rate, 1))
        return sound;
    reader.setTimeRange(
        TimeRange {MediaTime::fromSeconds(start, 600), MediaTime::fromSeconds(duration, 600)});
    if (!reader.startReading())
        return sound;
    while (const std::optional<AssetReader::AudioSample> sample = reader.copyNextAudioSample()) {
        if (sample->frames() == 0)
            break;
        sound.samples.insert(sound.samples.end(), sample->channels[0].begin(), sample->channels[0].end());
    }
    // Samples read before an error are kept beside the flag, so transcribe() can still use them.
    sound.failed = reader.error().has_value();
    return sound;
}

int sweepChunkFolders(const QString& root)
{
    // Without this process's own start there is no telling a live folder from a left one.
    if (!processStart(::getpid()))
        return 0;
    // The same default as in transcribe(), so that both look in one place.
    const QDir folder(root.isEmpty() ? QDir::tempPath() : root);
    int removed = 0;
    for (const QString& name : folder.entryList({chunkFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden)) {
        // "<pid>.<start>-<UUID>"
        const QString owner = name.mid(chunkFolderPrefix.size()).section(u'-', 0, 0);
        bool pidOk = false, startOk = false;
        const qint64 pid = owner.section(u'.', 0, 0).toLongLong(&pidOk);
        const quint64 start = owner.section(u'.', 1, 1).toULongLong(&startOk);
        // Names that do not follow the pattern of chunkFolderName() are left alone.
        if (!pidOk || !startOk || owner.count(u'.') != 1)
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat s { };
        // Only a real folder of this user's: never a link, never another user's.
        if (::lstat(path.constData(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::getuid())
            continue;
        // The owner still runs only if both identifier and start agree. For a folder of
        // 4321.98765, a process 4321 that started at 120000 is a later one, and the folder is a
        // leftover; so it is when there is no process 4321.
        if (processStart(pid) == start)
            continue;
        std::error_code ignored; // remove_all removes links themselves, never what they point to
        if (std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored) > 0)
            ++removed;
    }
    return removed;
}

// Blocks until done; `progress` is called on the calling thread. `start` and `duration` are
// seconds in the file, and so are the word times returned. Failure or cancellation returns no
// words, while sound lost partway keeps the words heard so far and sets unreadFrom. An outcome
// without words or failure is possible, as when all is silent.
Outcome transcribe(SpeechRecognizer& recognizer, const QString& path, double start, double duration,
    const QString& localeID, const std::function<void(double)>& progress, const std::atomic<bool>& cancelled,
    const SampleReader& given, const QString& temporaryRoot)
{
    Outcome outcome;
    if (const std::optional<QString> problem = offlineProblem(recognizer, localeID)) {
        outcome.failure = *problem;
        return outcome;
    }
    if (!recognizer.knows(localeID)) {
        outcome.failure = QStringLiteral("This language isn't available.");
        return outcome;
    }
    const SampleReader read = given ? given : SampleReader(readSound);
    // Lives until the function returns, so every return below also removes the chunk files.
    const ChunkFolder folder(temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot);
    if (!folder.ok()) {
        outcome.failure = folder.error();
        return outcome;
    }

    const double end = start + duration;
    double t = start;
    int n = 0;
    // Lower than any position, so until a read reports an end, an empty result is not taken for
    // lost sound.
    double soundEnd = -std::numeric_limits<double>::infinity(); // the furthest the file has said

    // A remainder no longer than endMargin is not worth a chunk of its own.
    while (t < end - endMargin) {
        if (cancelled.load()) {
            outcome.words.clear();
            outcome.cancelled = true;
            return outcome;
        }
        const double length = std::min(end - t, longestChunk);
        Sound sound = read(path, t, length, sampleRate);
        std::vector<float>& samples = sound.samples;
        // Nothing where the file said it has sound (a file cut short may say less when it is read
        // again), or a file that could not be read: it went away or is damaged, and what comes
        // after is not heard. Nothing beyond its sound is no loss.
        soundEnd = std::max(soundEnd, sound.end);
        const bool lost = sound.failed || (samples.empty() && t < soundEnd - soundEndSlack);
        // Nothing more to hear either way; only a loss is reported, from the start of this chunk.
        if (samples.empty()) {
            if (lost)
                outcome.unreadFrom = t;
            break;
        }
        // A chunk is cut only if more sound is to follow; the last one, or one broken off by a
        // read failure, is used whole. What lies behind the cut is not lost, as the next read
        // begins there.
        int cut = t + length < end - endMargin && !lost ? quietestPoint(samples, sampleRate, cutSearchFrom)
                                                        : int(samples.size());
        cut = std::max(cut, 1);
        samples.resize(std::min<std::size_t>(std::size_t(cut), samples.size()));
        // Silence is not written or recognized, but time still moves on below.
        if (rmsDB(samples.data(), samples.size()) > silenceDB) {
            // Asked before each chunk that holds sound, since availability may change during a
            // long transcription.
            if (!recognizer.isAvailable(localeID)) {
                outcome.words.clear();
                outcome.failure = QStringLiteral(
                    "This computer's speech recognizer isn't available right now. Try again in a moment.");
                return outcome;
            }
            const QString file
                = folder.file(QStringLiteral("part") + QString::number(n) + QStringLiteral(".wav"));
            QString error;
            if (!WavFile::write(samples, int(sampleRate), file, &error)) {
                outcome.words.clear();
                outcome.failure
                    = error.isEmpty() ? QStringLiteral("Couldn't prepare the sound for listening.") : error;
                return outcome;
            }
            const SpeechRecognizer::Result result = recognizer.recognize(localeID, file, cancelled);
            // Each chunk may bring the same notice; the user needs it once.
            for (const QString& notice : result.notices)
                if (!outcome.notices.contains(notice))
                    outcome.notices.append(notice);
            // Checked before the error, so that a recognizer stopped by the cancellation is not
            // reported as a failure.
            if (cancelled.load()) {
                outcome.words.clear();
                outcome.cancelled = true;
                return outcome;
            }
            // Hearing no speech is a normal result for a chunk with music or noise: it adds no
            // words and the loop goes on.
            if (result.error && !isNoSpeech(*result.error)) {
                outcome.words.clear();
                outcome.failure
                    = QStringLiteral("The speech recognizer stopped: ") + result.error->description;
                return outcome;
            }
            if (!result.error)
                for (Captions::Word w : words(result.segments)) {
                    // Recognized times count from the start of the chunk's file, so the chunk's
                    // position is added, before t is moved on.
                    w.start += t;
                    w.end += t;
                    outcome.words.append(w);
                }
        }
        // Advances by the samples kept, not by the length asked for. A chunk read at 100 s and cut
        // to 752000 samples at 16000 a second makes the next one begin at 147 s.
        t += double(samples.size()) / sampleRate;
        ++n;
        // Here the sound before the failure was still heard, so the unread part begins after it.
        if (lost) {
            outcome.unreadFrom = t;
            break;
        }
        // The lower bound on the duration avoids a division by zero. The loop may end without a
        // call that reports 1, so callers should take the return as the end.
        if (progress)
            progress(std::min(1.0, (t - start) / std::max(duration, 0.001)));
    }
    return outcome;
}

} // namespace tx::Transcriber
