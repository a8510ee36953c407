// Fixtures of the speech tests, made at test time: sentences spoken by the espeak-ng program in a
// US English voice, resampled to 16 kHz mono by ffmpeg and joined with known gaps, with the time
// each sentence's sound begins; copies of Debian's PocketSphinx model with one file damaged; copies
// of the speech runtime with one file damaged; the child processes that run a given program; and
// programs run with both their outputs kept, or as a user who may not read what root can.
#pragma once

#include "platform/speech/on_device_recognizer.h"
#include "platform/speech/speech_runtime.h"
#include "platform/speech/wav_file.h"
#include "platform/speech/word_errors.h"
#include "platform/sys/argument_vector.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/fsuid.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tx::test {

// The PocketSphinx models Debian installs: copied to make a user's model, whole or damaged.
inline const QString pocketSphinxModels = QStringLiteral("/usr/share/pocketsphinx/model");

inline const QStringList spokenSentences = {
    QStringLiteral("The weather today is mild with a light wind from the west."),
    QStringLiteral("We walked along the river and talked about the new project."),
    QStringLiteral("Please remember to send the report before the meeting on Friday."),
    QStringLiteral("This is a short test of the captions made on this computer."),
    QStringLiteral("The children played in the garden until the sun went down."),
    QStringLiteral("My brother bought a red car from a dealer in the city."),
    QStringLiteral("She opened the window to let the fresh air into the room."),
    QStringLiteral("The train to London leaves from platform nine every hour."),
    QStringLiteral("We will need more paper and ink for the printer next week."),
    QStringLiteral("He read the whole book in one evening and slept very late."),
    QStringLiteral("The museum is closed on Monday but open on every other day."),
    QStringLiteral("Our neighbours planted seven apple trees behind the old barn."),
    QStringLiteral("The doctor told him to drink more water and rest at home."),
};

struct Spoken {
    QString path; // 16-bit mono WAV at 16 kHz
    QList<double> starts; // seconds at which each sentence's sound begins
    double length = 0; // seconds
};

// A conversation of two voices, a man's and a woman's, taking turns.
inline const QStringList dialogue = {
    QStringLiteral("Good morning, thank you for having me on the show today."),
    QStringLiteral("It is a pleasure. Tell us about your new book."),
    QStringLiteral("The book is about a small town that loses its only bridge."),
    QStringLiteral("What happens to the people who live there?"),
    QStringLiteral("They learn to build boats and cross the river together."),
    QStringLiteral("That sounds like a wonderful story for young readers."),
    QStringLiteral("I hope so. I wrote most of it during the long winter."),
    QStringLiteral("Where can our listeners buy a copy?"),
    QStringLiteral("It will be in every bookshop from the first of May."),
    QStringLiteral("Thank you for coming in to talk with us."),
};
inline const QStringList dialogueVoices = {QStringLiteral("en-us+m3"), QStringLiteral("en-us+f2")};

// The sentences read one after another with `gap` seconds of silence after each, written to
// `path`, in the voices given in turn (a woman's US English voice by default). The sound of a
// sentence begins at its first sample above 1 % of full scale.
inline std::optional<Spoken> speakSentences(const QStringList& sentences, double gap, const QString& path,
    const QStringList& voices = {QStringLiteral("en-us+f2")})
{
    const QString work = QFileInfo(path).absolutePath();
    std::vector<float> all;
    Spoken spoken;
    spoken.path = path;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString raw = QDir(work).filePath(QStringLiteral("sentence%1.wav").arg(i));
        const QString resampled = QDir(work).filePath(QStringLiteral("sentence%1-16k.wav").arg(i));
        if (runProgram(QStringLiteral("espeak-ng"),
                {QStringLiteral("-v"), voices[i % voices.size()], QStringLiteral("-s"), QStringLiteral("160"),
                    QStringLiteral("-w"), raw, sentences[i]})
                != 0
            || runProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                       QStringLiteral("-y"), QStringLiteral("-i"), raw, QStringLiteral("-ar"),
                       QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"),
                       QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), resampled})
                != 0)
            return std::nullopt;
        const std::optional<WavFile::Sound> sound = WavFile::read(resampled);
        if (!sound || sound->rate != 16000)
            return std::nullopt;
        std::size_t onset = 0;
        while (onset < sound->samples.size() && std::abs(int(sound->samples[onset])) <= 327)
            ++onset;
        spoken.starts.append(double(all.size() + onset) / 16000);
        for (const short s : sound->samples)
            all.push_back(float(s) / 32767.0f);
        all.resize(all.size() + std::size_t(gap * 16000), 0.0f);
    }
    spoken.length = double(all.size()) / 16000;
    if (!WavFile::write(all, 16000, path))
        return std::nullopt;
    return spoken;
}

// Ways a speech model's files can be damaged, as users have found them.
enum class ModelDamage {
    cutMdef, // the model definition cut short: the library crashes
    emptyMdef, // an empty model definition: the library ends the process
    randomVariances,
    randomSendump,
    randomTransitions,
    hugeFilterBank, // "-nfilt 100000000" in feat.params: loading never ends
};

// Every damage, named for a test's trace.
inline const std::pair<const char*, ModelDamage> kModelDamages[]
    = {{"cut mdef", ModelDamage::cutMdef}, {"empty mdef", ModelDamage::emptyMdef},
        {"random variances", ModelDamage::randomVariances}, {"random sendump", ModelDamage::randomSendump},
        {"random transition matrices", ModelDamage::randomTransitions},
        {"huge filter bank", ModelDamage::hugeFilterBank}};

// Copies Debian's English (US) PocketSphinx model into `locale` (a folder that becomes
// "<models>/<locale>"), damaging one file when asked. Random bytes come from a fixed seed.
inline bool copySystemModel(const QString& locale, std::optional<ModelDamage> damage = std::nullopt)
{
    const QString from = QDir(pocketSphinxModels).filePath(QStringLiteral("en-us"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains(QStringLiteral("phone")))
            continue;
        const QString to = QDir(locale).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(file, to))
            return false;
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!damage)
        return true;
    const QDir hmm(QDir(locale).filePath(QStringLiteral("en-us")));
    auto rewrite = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    auto random = [&](const QString& name) {
        const QString path = hmm.filePath(name);
        std::mt19937 bits(20240611);
        QByteArray bytes(QFileInfo(path).size(), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(bits() & 0xff);
        return rewrite(path, bytes);
    };
    QFile mdef(hmm.filePath(QStringLiteral("mdef")));
    switch (*damage) {
    case ModelDamage::cutMdef:
        return mdef.resize(100000);
    case ModelDamage::emptyMdef:
        return mdef.resize(0);
    case ModelDamage::randomVariances:
        return random(QStringLiteral("variances"));
    case ModelDamage::randomSendump:
        return random(QStringLiteral("sendump"));
    case ModelDamage::randomTransitions:
        return random(QStringLiteral("transition_matrices"));
    case ModelDamage::hugeFilterBank: {
        QFile params(hmm.filePath(QStringLiteral("feat.params")));
        if (!params.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = params.readAll();
        params.close();
        text.replace("-nfilt 25", "-nfilt 100000000");
        return text.contains("100000000") && rewrite(params.fileName(), text);
    }
    }
    return false;
}

// The processes this process started whose arguments include `program`.
inline QList<pid_t> childProcesses(const QString& program)
{
    QList<pid_t> found;
    const QByteArray wanted = QFile::encodeName(program);
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(name.toLongLong(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(name));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != ::getpid())
            continue;
        if (command.readAll().split('\0').contains(wanted))
            found.append(pid);
    }
    return found;
}

// Runs a program with an argument list, keeping its standard output and error (through files, so
// that neither can fill up); its exit code, or -1 when it did not start or did not exit.
inline int runCapturing(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err)
{
    QTemporaryFile outFile, errFile;
    if (!outFile.open() || !errFile.open())
        return -1;
    const ArgumentVector argv(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFile.handle(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFile.handle(), STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv.program(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    outFile.seek(0);
    errFile.seek(0);
    if (out)
        *out = outFile.readAll();
    if (err)
        *err = errFile.readAll();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files of a speech runtime, its digest list included.
inline QStringList speechRuntimeFiles()
{
    QStringList names;
    for (const SpeechRuntime::File& f : SpeechRuntime::files)
        names.append(QString::fromLatin1(f.name));
    names.append(QString::fromLatin1(SpeechRuntime::digestList));
    return names;
}

// A copy of the speech runtime `from` in `to`: every file linked, but `own` (a name) copied so
// that it can be damaged without touching the installed one.
inline bool copySpeechRuntime(const QString& from, const QString& to, const QString& own)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : speechRuntimeFiles()) {
        const QString source = QDir(from).filePath(name), target = QDir(to).filePath(name);
        if (!(name == own ? QFile::copy(source, target) : QFile::link(source, target)))
            return false;
        if (name == own)
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

// Writes the runtime's digest list afresh from the files as they are now: an install that went
// wrong the way install-deps would list it.
inline bool listSpeechRuntime(const QString& folder)
{
    QByteArray list;
    for (const SpeechRuntime::File& f : SpeechRuntime::files) {
        const std::optional<std::string> digest = SpeechRuntime::fileDigest(
            QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(f.name))).toStdString());
        if (!digest)
            return false;
        list += QByteArray::fromStdString(*digest) + "  " + f.name + '\n';
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(SpeechRuntime::digestList));
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(list) == list.size();
}

// The user whose access a test takes when it runs as root, who may read anything.
inline constexpr uid_t nobody = 65534;

// Runs `work` on a thread of its own whose file accesses are checked as another user's (root's
// rights to read anything dropped for that thread alone): how a test as root sees a file it may
// not read. Folders on the way must let others in.
inline void withFilesAsNobody(const std::function<void()>& work)
{
    std::thread other([&] {
        const int group = ::setfsgid(nobody), user = ::setfsuid(nobody);
        work();
        ::setfsuid(uid_t(user));
        ::setfsgid(gid_t(group));
    });
    other.join();
}

// A program run as that user ("setpriv" with an argument list), when the test runs as root.
inline std::pair<QString, QStringList> asNobody(const QString& program, const QStringList& args)
{
    return {QStringLiteral("setpriv"),
        QStringList {QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nobody),
            QStringLiteral("--clear-groups"), program}
            + args};
}

// Whether the process is gone entirely (not even waiting to be reaped).
inline bool processGone(pid_t pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace tx::test
