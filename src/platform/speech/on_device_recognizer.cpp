/*
 * Turns a WAV file into timed words by handing its samples to a child speech program and reading
 * the answer line by line. A recognition scans the model folders, takes the candidates for the
 * locale in order, and gets a process through start() or keeps the one in running_; listen() then
 * sends the sound and collects the segments. A user's model that fails to load is remembered with
 * a signature of its files and the next candidate is tried. lock_ covers running_ and
 * failedModels_ for the whole recognition, while the locale queries read only the options and the
 * disk and take no lock.
 */
#include "platform/speech/on_device_recognizer.h"

#include "platform/speech/speech_process.h"
#include "platform/speech/speech_protocol.h"
#include "platform/speech/speech_runtime.h"
#include "platform/speech/wav_file.h"
#include "platform/sys/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <unistd.h>

namespace tx {

namespace {

// "en-us" -> "en-US".
QString localeOf(const QString& folderName)
{
    // Folder names and requested locales both pass through here, so "en_us" and "en-US" meet at
    // the same map key. A name without exactly two parts, such as "fr", keeps its spelling and
    // case and must be asked for that way.
    const QStringList parts = QString(folderName).replace(u'_', u'-').split(u'-');
    if (parts.size() != 2)
        return folderName;
    return parts[0].toLower() + u'-' + parts[1].toUpper();
}

SpeechRecognizer::Result failure(int code, const QString& text, const QStringList& notices = {})
{
    SpeechRecognizer::Result r;
    r.error = SpeechError {OnDeviceRecognizer::domain, code, text};
    r.notices = notices;
    return r;
}

SpeechRecognizer::Result cancelledResult()
{
    return failure(OnDeviceRecognizer::cancelledCode, QStringLiteral("Recognition was cancelled."));
}

QString replacedNotice(const QString& folder)
{
    return QStringLiteral("The speech model in \u201C") + QDir::toNativeSeparators(folder)
        + QStringLiteral("\u201D could not be loaded, so Tavrix listened with its own model for the "
                         "same language. The model's files may be damaged or incomplete.");
}

} // namespace

struct OnDeviceRecognizer::Running {
    std::unique_ptr<SpeechProcess> process;
    QString model; // the model it loaded: its hmm folder or its runtime
    std::thread::id owner; // the thread that started it, which it dies with
};

OnDeviceRecognizer::OnDeviceRecognizer(QString userModels)
    : OnDeviceRecognizer(Options {std::move(userModels), {}, nullptr, {}})
{
}

// clock_ reads options_, not the moved-from argument, which works because options_ is declared
// before clock_ in the class.
OnDeviceRecognizer::OnDeviceRecognizer(Options options)
    : options_(std::move(options))
    , clock_(options_.clock ? options_.clock : &Clock::system())
{
    if (options_.program.isEmpty())
        options_.program = defaultProgram();
    // Has to follow the program's default, since the runtime's folder is worked out from the
    // program's path.
    if (options_.runtime.isEmpty())
        options_.runtime = runtimeOf(options_.program);
}

// Defined here, where Running and SpeechProcess are complete types; the header only declares them,
// and unique_ptr cannot delete an incomplete type.
OnDeviceRecognizer::~OnDeviceRecognizer() = default;

QString OnDeviceRecognizer::defaultProgram()
{
    // applicationDirPath() needs an application object. Without one, the folder comes from
    // resolving the link to the running executable.
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir(folder).filePath(programName);
}

QString OnDeviceRecognizer::runtimeOf(const QString& program)
{
    // "/opt/app/bin/tavrix-speech" gives "/opt/app/bin/../lib/tavrix-speech", which cleanPath
    // shortens to "/opt/app/lib/tavrix-speech". The work is on the text of the path, so nothing
    // has to exist there.
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../lib/tavrix-speech"));
}

std::map<QString, std::vector<OnDeviceRecognizer::Model>> OnDeviceRecognizer::models() const
{
    std::map<QString, std::vector<Model>> found;
    auto scan = [&found](const QString& root, bool user) {
        if (root.isEmpty())
            return;
        const QDir dir(root);
        for (const QFileInfo& localeDir : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            // Folders only: a link could point the decoder anywhere.
            if (localeDir.isSymLink())
                continue;
            Model m;
            m.user = user;
            const QDir ld(localeDir.absoluteFilePath());
            // With several acoustic model folders the last in name order wins, because each match
            // overwrites the one before. The dictionary and language model below work the other
            // way: the first match stays.
            for (const QFileInfo& sub : ld.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                if (!sub.isSymLink()
                    && QFileInfo::exists(QDir(sub.absoluteFilePath()).filePath(QStringLiteral("mdef"))))
                    m.hmm = sub.absoluteFilePath();
            for (const QFileInfo& f : ld.entryInfoList(QDir::Files, QDir::Name)) {
                const QString name = f.fileName();
                if (name.endsWith(QStringLiteral(".dict")) && m.dict.isEmpty())
                    m.dict = f.absoluteFilePath();
                // A phonetic language model gives phones, not words.
                if ((name.endsWith(QStringLiteral(".lm.bin")) || name.endsWith(QStringLiteral(".lm")))
                    && !name.contains(QStringLiteral("phone")) && m.lm.isEmpty())
                    m.lm = f.absoluteFilePath();
            }
            // A folder lacking one of the three parts is passed over without a message, so it
            // neither lists its locale nor takes the place of another model.
            if (m.hmm.isEmpty() || m.lm.isEmpty() || m.dict.isEmpty())
                continue;
            std::vector<Model>& list = found[localeOf(localeDir.fileName())];
            list.insert(user ? list.begin() : list.end(), m);
        }
    };
    scan(options_.userModels, true);
    // The built-in English model: whether its runtime is complete the speech program says.
    Model builtIn;
    builtIn.runtime = options_.runtime;
    // Added after the scan, so it ends up last in its list; recognize() counts on that order to
    // fall back to it. It also means English is listed even when its runtime is missing.
    found[english].push_back(builtIn);
    return found;
}

QStringList OnDeviceRecognizer::supportedLocales() const
{
    QStringList ids;
    for (const auto& [id, list] : models())
        ids.append(id);
    return ids;
}

bool OnDeviceRecognizer::knows(const QString& localeID) const
{
    // Scans the folders afresh on each call, so a model installed or removed meanwhile is noticed
    // without a restart.
    return models().contains(localeOf(localeID));
}

std::optional<QString> OnDeviceRecognizer::runtimeProblem() const
{
    const std::string folder = QFile::encodeName(options_.runtime).toStdString();
    const std::optional<SpeechRuntime::Problem> problem
        = SpeechRuntime::check(folder, QFile::encodeName(options_.digestCache).toStdString());
    if (!problem)
        return std::nullopt;
    return QString::fromStdString(SpeechRuntime::sentence(*problem, folder));
}

bool OnDeviceRecognizer::supportsOnDevice(const QString& localeID) const
{
    const std::map<QString, std::vector<Model>> all = models();
    const auto it = all.find(localeOf(localeID));
    // User models come first in the list and any_of stops at the first match, so the runtime check
    // is skipped when one of them exists.
    if (it == all.end())
        return false;
    // A user's model is on this machine; the built-in one while its runtime is whole.
    return std::any_of(it->second.begin(), it->second.end(),
        [this](const Model& m) { return m.runtime.isEmpty() || !runtimeProblem(); });
}

QString OnDeviceRecognizer::notOnDeviceReason(const QString& localeID) const
{
    if (!knows(localeID) || supportsOnDevice(localeID))
        return {};
    // This is a second check after the one in supportsOnDevice(). Should the runtime have become
    // whole in between, there is no problem to tell and the reason is empty.
    return runtimeProblem().value_or(QString());
}

bool OnDeviceRecognizer::isAvailable(const QString& localeID) const
{
    // A broken runtime does not count here: the locale stays available and recognize() reports the
    // failure to load.
    return knows(localeID);
}

QString OnDeviceRecognizer::cleanWord(const QString& token)
{
    if (token.isEmpty() || token.startsWith(u'<') || token.startsWith(u'[') || token.startsWith(u'+'))
        return {};
    QString word = token;
    if (word.endsWith(u')')) {
        // For "read(2)" the bracket is at index 4, leaving "read". A bracket at index 0 is left
        // alone, as cutting there would leave an empty word, which listen() takes for a filler.
        const qsizetype open = word.lastIndexOf(u'(');
        if (open > 0)
            word.truncate(open);
    }
    return word;
}

// One line of name, size and modification time per file in the locale folder and the acoustic
// model folder. Contents are not read, so this is cheap, and replacing, adding or removing a file
// there gives the model another try.
QString OnDeviceRecognizer::signature(const Model& model)
{
    QString text;
    for (const QString& folder : {QFileInfo(model.lm).absolutePath(), model.hmm})
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            text += f.fileName() + u' ' + QString::number(f.size()) + u' '
                + QString::number(f.lastModified().toMSecsSinceEpoch()) + u'\n';
    return text;
}

OnDeviceRecognizer::Load OnDeviceRecognizer::start(
    const Model& model, const std::atomic<bool>& cancelled, QString* why)
{
    // The old process is let go before another starts, and running_ stays null unless loading
    // succeeds, so a failed or cancelled start leaves nothing to reuse.
    running_.reset();
    QStringList arguments = model.runtime.isEmpty()
        ? QStringList {QStringLiteral("--parent"), QString::number(::getpid()), QStringLiteral("--hmm"),
            model.hmm, QStringLiteral("--lm"), model.lm, QStringLiteral("--dict"), model.dict}
        : QStringList {QStringLiteral("--parent"), QString::number(::getpid()), QStringLiteral("--moonshine"),
            model.runtime};
    if (!model.runtime.isEmpty() && !options_.digestCache.isEmpty())
        arguments += {QStringLiteral("--cache"), options_.digestCache};
    std::unique_ptr<SpeechProcess> process = SpeechProcess::start(options_.program, arguments);
    if (!process) {
        *why = notStarted;
        return Load::failed;
    }
    // Set once, before the loop: each file the program reports is progress but does not extend the
    // limit, which covers the whole load.
    const double deadline = clock_->now() + loadLimit;
    // The file of the speech runtime it said it was loading last.
    std::string loading;
    for (;;) {
        std::string line;
        const SpeechProcess::Status status
            = process->readLine(line, SpeechProtocol::maxLine, cancelled, *clock_, deadline);
        if (status == SpeechProcess::Status::cancelled)
            return Load::cancelled;
        const SpeechProtocol::Reply reply = SpeechProtocol::parse(line);
        if (status == SpeechProcess::Status::ok && reply.kind == SpeechProtocol::Reply::Kind::loading) {
            loading = reply.text;
            continue;
        }
        if (status == SpeechProcess::Status::ok && reply.kind == SpeechProtocol::Reply::Kind::ready)
            break;
        // The program's own sentence when it says why (a speech runtime with a file missing), else
        // the file it died loading.
        QString told = status == SpeechProcess::Status::ok && reply.kind == SpeechProtocol::Reply::Kind::error
            ? QString::fromUtf8(reply.text)
            : QString();
        // Only an exit is blamed on the file last named; running out of time keeps the general
        // message.
        if (told.isEmpty() && status == SpeechProcess::Status::closed && !loading.empty())
            told = QString::fromStdString(
                SpeechRuntime::crashedLoading(loading, QFile::encodeName(model.runtime).toStdString()));
        *why = told.isEmpty() || told.contains(QChar::ReplacementCharacter) ? notLoaded : told;
        return Load::failed;
    }
    running_
        = std::make_unique<Running>(Running {std::move(process), key(model), std::this_thread::get_id()});
    return Load::ready;
}

SpeechRecognizer::Result OnDeviceRecognizer::listen(
    const std::vector<short>& samples, const std::atomic<bool>& cancelled)
{
    // Needs running_ to be set and lock_ held, both of which recognize() sees to.
    SpeechProcess& process = *running_->process;
    // Whatever went wrong, the program is not used again.
    auto fail = [this](int code, const QString& text) {
        // This destroys the object `process` refers to, so whoever calls fail() or lost() must
        // return at once and not touch `process` again.
        running_.reset();
        return failure(code, text);
    };
    auto lost = [&](SpeechProcess::Status status) {
        if (status == SpeechProcess::Status::cancelled)
            return fail(cancelledCode, QStringLiteral("Recognition was cancelled."));
        return fail(failedCode, status == SpeechProcess::Status::invalid ? unreadable : quit);
    };

    std::vector<short> block(SpeechProtocol::maxSamples);
    // With blocks of 4, 10 samples would go out as 4, 4 and 2. An empty sound skips the loop and
    // sends just the end mark.
    for (std::size_t at = 0; at < samples.size(); at += block.size()) {
        const std::size_t n = std::min(block.size(), samples.size() - at);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = qToLittleEndian(samples[at + i]);
        // The header counts samples, whereas the send after it counts bytes.
        const auto header = SpeechProtocol::header(SpeechProtocol::soundKind, std::uint32_t(n));
        SpeechProcess::Status status = process.send(header.data(), header.size(), cancelled);
        if (status == SpeechProcess::Status::ok)
            status = process.send(reinterpret_cast<const char*>(block.data()), n * sizeof(short), cancelled);
        if (status != SpeechProcess::Status::ok)
            return lost(status);
    }
    const auto end = SpeechProtocol::header(SpeechProtocol::endKind, 0);
    if (const SpeechProcess::Status status = process.send(end.data(), end.size(), cancelled);
        status != SpeechProcess::Status::ok)
        return lost(status);

    // The sound's length bounds the answer: no word starts after it, and there are no more words
    // than frames of 10 ms.
    const double length = double(samples.size()) / SpeechProtocol::sampleRate;
    // Two seconds of sound allow 210 answers; the 211th fails the recognition. Fillers count too,
    // since they are counted before cleanWord() drops them. The extra 10 leave room for very short
    // sounds.
    const double mostWords = length * 100 + 10;
    Result result;
    int answered = 0;
    for (;;) {
        std::string line;
        // Decoding has no time limit, unlike loading: the wait ends with a line, a cancellation or
        // the loss of the program.
        const SpeechProcess::Status status = process.readLine(
            line, SpeechProtocol::maxLine, cancelled, *clock_, std::numeric_limits<double>::infinity());
        if (status != SpeechProcess::Status::ok)
            return lost(status);
        const SpeechProtocol::Reply reply = SpeechProtocol::parse(line);
        if (reply.kind == SpeechProtocol::Reply::Kind::end)
            break;
        if (reply.kind == SpeechProtocol::Reply::Kind::error)
            return fail(failedCode, QString::fromUtf8(reply.text));
        if (reply.kind != SpeechProtocol::Reply::Kind::word || ++answered > mostWords)
            return fail(failedCode, unreadable);
        const QString token = QString::fromUtf8(reply.text);
        if (token.contains(QChar::ReplacementCharacter))
            return fail(failedCode, unreadable);
        const QString word = cleanWord(token);
        if (word.isEmpty() || reply.start >= length)
            continue;
        // The third value is a duration. In a sound of 2 s, a word from 1.9 to 2.3 is cut at 2 and
        // lasts 0.1 s.
        result.segments.append({word, reply.start, std::min(reply.end, length) - reply.start});
    }
    // Catches a stop that came after the last line was read. The program has answered in full by
    // then, so it is kept for the next recognition.
    if (cancelled.load())
        return cancelledResult();
    if (result.segments.isEmpty())
        result.error = SpeechError::noSpeech();
    return result;
}

SpeechRecognizer::Result OnDeviceRecognizer::recognize(
    const QString& localeID, const QString& wavPath, const std::atomic<bool>& cancelled)
{
    // Read before taking the lock, so a bad file is reported without waiting for another
    // recognition. Nothing is resampled; a different rate is refused.
    const std::optional<WavFile::Sound> sound = WavFile::read(wavPath);
    if (!sound || sound->rate != SpeechProtocol::sampleRate)
        return failure(failedCode, QStringLiteral("The sound file could not be read."));

    std::lock_guard guard(lock_);
    const std::map<QString, std::vector<Model>> all = models();
    const auto it = all.find(localeOf(localeID));
    if (it == all.end())
        return failure(failedCode, QStringLiteral("There is no speech model for this language."));
    const std::vector<Model>& candidates = it->second;
    QStringList notices;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Model& model = candidates[i];
        // For English with one user model, index 0 is replaceable and index 1, the built-in model,
        // is not. A user's model that is alone in its locale is not replaceable either: its error
        // is returned and not remembered, so it is tried again next time.
        const bool replaceable = model.user && i + 1 < candidates.size();
        // A user's model that failed before and has not changed since is not tried again.
        if (replaceable && failedModels_.contains(model.hmm)
            && failedModels_[model.hmm] == signature(model)) {
            notices.append(replacedNotice(QFileInfo(model.hmm).absolutePath()));
            continue;
        }
        // The program dies with the thread that started it, so one started by another thread is
        // not reused even if the model is the same.
        if (running_ && (running_->model != key(model) || running_->owner != std::this_thread::get_id()))
            running_.reset();
        if (!running_) {
            QString why;
            const Load load = start(model, cancelled, &why);
            if (load == Load::cancelled)
                return cancelledResult();
            if (load == Load::failed) {
                if (!replaceable)
                    return failure(failedCode, why, notices);
                // Recorded for a failed load only, not for a cancelled one, and kept in memory as
                // long as this object lives.
                failedModels_[model.hmm] = signature(model);
                notices.append(replacedNotice(QFileInfo(model.hmm).absolutePath()));
                continue;
            }
        }
        // From here on there is no fallback: an error while listening is returned as it is, along
        // with the notices gathered so far.
        Result result = listen(sound->samples, cancelled);
        result.notices = notices + result.notices;
        return result;
    }
    return failure(failedCode, notLoaded, notices);
}

void OnDeviceRecognizer::release()
{
    // Waits for a recognition in progress to finish; setting its cancelled flag is the way to end
    // it sooner.
    std::lock_guard guard(lock_);
    running_.reset();
}

} // namespace tx
