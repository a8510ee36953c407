// The speech runtime's check before anything of it is loaded: SHA-256 against the published
// vectors, every kind of damage told with its file, a token table far too large refused from its
// size alone, an unreadable file called unreadable, and the digest cache that spares reading the
// model again yet reads a file that has been written to since.
#include "platform/speech/sha256.h"
#include "platform/speech/speech_fixtures.h"
#include "platform/speech/speech_runtime.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace tx {
namespace {

using Kind = SpeechRuntime::Problem::Kind;

const QString installed = OnDeviceRecognizer::runtimeOf(QStringLiteral(TX_SPEECH_PROGRAM));

std::string path(const QString& folder)
{
    return QFile::encodeName(folder).toStdString();
}

// Bytes this process has read through read() so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

bool overwrite(const QString& file, qint64 at, qint64 count, unsigned seed = 20240611)
{
    std::mt19937 bits(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(bits() & 0xff);
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == count;
}

TEST(Sha256, PublishedVectors)
{
    const struct {
        QByteArray message;
        int repeat;
        const char* digest;
    } cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.left(16).toStdString());
        Sha256 whole, pieces;
        const QByteArray all = c.message.repeated(c.repeat);
        whole.add(all.constData(), std::size_t(all.size()));
        // The same bytes in uneven pieces: a block's worth crosses every piece boundary.
        for (qsizetype at = 0, step = 1; at < all.size(); at += step, step = step % 97 + 1)
            pieces.add(all.constData() + at, std::size_t(std::min(step, all.size() - at)));
        EXPECT_EQ(Sha256::hex(whole.finish()), c.digest);
        EXPECT_EQ(Sha256::hex(pieces.finish()), c.digest);
    }
}

class SpeechRuntimeTest : public ::testing::Test {
protected:
    // A copy of the installed runtime with `own` a file of its own.
    QString copy(const QString& own)
    {
        const QString folder = QDir(dir->path()).filePath(QStringLiteral("runtime%1").arg(++copies_));
        EXPECT_TRUE(test::copySpeechRuntime(installed, folder, own));
        return folder;
    }
    QString cache() const { return QDir(dir->path()).filePath(QStringLiteral("digests")); }

    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();

private:
    int copies_ = 0;
};

TEST_F(SpeechRuntimeTest, TheInstalledRuntimeIsWhole)
{
    EXPECT_EQ(SpeechRuntime::check(path(installed)), std::nullopt);
}

// Each damage, in a copy: the problem names the file, and its sentence the file, the folder and
// the install step.
TEST_F(SpeechRuntimeTest, EachDamageIsToldWithItsFileAndTheFix)
{
    const QString decoder = QString::fromLatin1(SpeechRuntime::decoderFile),
                  tokens = QString::fromLatin1(SpeechRuntime::tokensFile),
                  runtime = QString::fromLatin1(SherpaOnnx::runtimeLibrary),
                  api = QString::fromLatin1(SherpaOnnx::library),
                  list = QString::fromLatin1(SpeechRuntime::digestList);
    const struct {
        const char* what;
        QString file;
        Kind kind;
        std::function<bool(const QString&)> damage; // given the file's path in the copy
        const char* says;
    } cases[] = {
        {"a kilobyte of random bytes in the decoder's middle, its size kept", decoder, Kind::damaged,
            [](const QString& p) { return overwrite(p, QFileInfo(p).size() / 2, 1024); },
            "is not the file scripts/install-deps installed"},
        {"ONNX Runtime cut short", runtime, Kind::damaged,
            [](const QString& p) { return QFile(p).resize(1000000); }, "is not the file"},
        {"an API library with an ELF start and garbage after", api, Kind::damaged,
            [](const QString& p) { return overwrite(p, 4096, QFileInfo(p).size() - 4096); },
            "is not the file"},
        {"a token table of 2 GB (a sparse file)", tokens, Kind::tooLarge,
            [](const QString& p) { return QFile(p).resize(2LL << 30); }, "is 2.1 GB, far more than"},
        {"no token table", tokens, Kind::missing, [](const QString& p) { return QFile::remove(p); },
            "is missing"},
        {"a folder in place of the decoder", decoder, Kind::missing,
            [](const QString& p) { return QFile::remove(p) && QDir().mkdir(p); }, "is missing"},
        {"no digest list (an older install)", list, Kind::unlisted,
            [](const QString& p) { return QFile::remove(p); }, "without its list of digests"},
        {"a digest list without the encoder", QString::fromLatin1(SpeechRuntime::encoderFile), Kind::unlisted,
            [](const QString& p) {
                QFile f(p);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                QByteArray text = f.readAll();
                f.close();
                QByteArray kept;
                for (const QByteArray& line : text.split('\n'))
                    if (!line.contains("encoder_model.onnx") && !line.isEmpty())
                        kept += line + '\n';
                return f.remove() && f.open(QIODevice::WriteOnly) && f.write(kept) == kept.size();
            },
            "doesn't name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = copy(c.kind == Kind::unlisted ? list : c.file);
        ASSERT_TRUE(c.damage(QDir(folder).filePath(c.kind == Kind::unlisted ? list : c.file)));
        const std::optional<SpeechRuntime::Problem> problem
            = SpeechRuntime::check(path(folder), path(cache()));
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind, c.kind);
        EXPECT_EQ(QString::fromStdString(problem->file), c.file);
        const QString sentence = QString::fromStdString(SpeechRuntime::sentence(*problem, path(folder)));
        EXPECT_TRUE(sentence.contains(u'\u201C' + c.file + u'\u201D')) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(folder)) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(QString::fromLatin1(c.says))) << sentence.toStdString();
        EXPECT_TRUE(sentence.endsWith(QString::fromLatin1(SpeechRuntime::fix))) << sentence.toStdString();
    }
}

// A token table of 2 GB is refused from its size: not a megabyte of it is read.
TEST_F(SpeechRuntimeTest, AHugeTokenTableIsRefusedWithoutReadingIt)
{
    const QString tokens = QString::fromLatin1(SpeechRuntime::tokensFile);
    const QString folder = copy(tokens);
    ASSERT_TRUE(QFile(QDir(folder).filePath(tokens)).resize(2LL << 30));
    // The other files' digests known, so that only the refusal could read anything.
    ASSERT_EQ(SpeechRuntime::check(path(installed), path(cache())), std::nullopt);
    const qint64 before = bytesRead();
    const std::optional<SpeechRuntime::Problem> problem = SpeechRuntime::check(path(folder), path(cache()));
    const qint64 read = bytesRead() - before;
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, Kind::tooLarge);
    EXPECT_EQ(problem->size, 2LL << 30);
    EXPECT_LT(read, 1000000);
}

// A file this account may not read is told as unreadable, not as damaged. As root, who may read
// anything, the check runs on a thread that reads as another user.
TEST_F(SpeechRuntimeTest, AnUnreadableFileIsCalledUnreadable)
{
    const QString encoder = QString::fromLatin1(SpeechRuntime::encoderFile);
    const QString folder = copy(encoder);
    ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(encoder), {}));
    std::optional<SpeechRuntime::Problem> problem;
    if (::geteuid() == 0) {
        // The folders on the way let another user in; the linked files are the installed ones.
        for (const QString& f : {dir->path(), folder})
            ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::Permissions(0x7755)));
        test::withFilesAsNobody([&] { problem = SpeechRuntime::check(path(folder)); });
    } else {
        problem = SpeechRuntime::check(path(folder));
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, Kind::unreadable);
    EXPECT_EQ(QString::fromStdString(problem->file), encoder);
    const QString sentence = QString::fromStdString(SpeechRuntime::sentence(*problem, path(folder)));
    EXPECT_TRUE(sentence.contains(QStringLiteral("can't read \u201C") + encoder)) << sentence.toStdString();
    EXPECT_TRUE(sentence.contains(QStringLiteral("Permission denied"))) << sentence.toStdString();
    EXPECT_FALSE(sentence.contains(QStringLiteral("damaged"))) << sentence.toStdString();
}

// The cache spares reading the model again: a digest it holds for a file as it stands is taken
// without reading the file (a wrong one planted there is believed), and a file written to since
// (its change time moves, whatever its size and modification time) is read again.
TEST_F(SpeechRuntimeTest, TheCacheSparesReadingUntilAFileChanges)
{
    const QString decoder = QString::fromLatin1(SpeechRuntime::decoderFile);
    const QString folder = copy(decoder);
    ASSERT_EQ(SpeechRuntime::check(path(folder), path(cache())), std::nullopt);
    qint64 before = bytesRead();
    ASSERT_EQ(SpeechRuntime::check(path(folder), path(cache())), std::nullopt);
    EXPECT_LT(bytesRead() - before, 1000000) << "the cached digests were read again";

    // A planted digest for the decoder as it stands.
    QFile file(cache());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray canonical = QFileInfo(QDir(folder).filePath(decoder)).canonicalFilePath().toUtf8();
    QByteArray planted;
    for (const QByteArray& line : text.split('\n'))
        planted += (line.endsWith(' ' + canonical) ? QByteArray(64, '0') + line.mid(64) : line) + '\n';
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(planted.trimmed() + '\n');
    file.close();
    std::optional<SpeechRuntime::Problem> problem = SpeechRuntime::check(path(folder), path(cache()));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, Kind::damaged);

    // The same bytes written again, its modification time set back: read again, and whole.
    const QString decoderPath = QDir(folder).filePath(decoder);
    const QDateTime modified = QFileInfo(decoderPath).lastModified();
    QFile again(decoderPath);
    ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    const QByteArray first = again.read(16);
    ASSERT_TRUE(again.seek(0));
    ASSERT_EQ(again.write(first), 16);
    ASSERT_TRUE(again.setFileTime(modified, QFileDevice::FileModificationTime));
    again.close();
    before = bytesRead();
    EXPECT_EQ(SpeechRuntime::check(path(folder), path(cache())), std::nullopt);
    EXPECT_GT(bytesRead() - before, QFileInfo(decoderPath).size() - 1);
}

} // namespace
} // namespace tx
