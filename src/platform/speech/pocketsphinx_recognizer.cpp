/*
 * Turns a 16 kHz WAV file into timed words by feeding it to a PocketSphinx decoder block by block.
 * models() reads the model folders afresh on each call: the locale queries use it, and recognize()
 * does so only when decoders_ holds nothing for the locale, so a changed folder shows in the
 * queries at once but leaves a loaded decoder as it is. lock_ covers decoders_ and the decoding
 * itself; the queries run without it.
 */
#include "platform/speech/pocketsphinx_recognizer.h"

#include "platform/speech/wav_file.h"

#include <QDir>
#include <QFileInfo>
#include <err.h>
#include <pocketsphinx.h>

namespace tx {

namespace {

// The decoder's frames per second (its default frame rate).
constexpr double frameRate = 100;
// Samples handed to the decoder at once: a stop is noticed within this much sound.
constexpr std::size_t block = 8000;

// "en-us" -> "en-US".
QString localeOf(const QString& folderName)
{
    // "en_us" and "EN-us" both give "en-US", so spelling does not split a locale into two entries.
    // A name with one part or three, such as "zh_hans_cn", comes back untouched, underscores
    // included.
    const QStringList parts = QString(folderName).replace(u'_', u'-').split(u'-');
    if (parts.size() != 2)
        return folderName;
    return parts[0].toLower() + u'-' + parts[1].toUpper();
}

} // namespace

struct PocketSphinxRecognizer::Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    // The decoder goes before the configuration it was made from. When ps_init fails, a Decoder
    // holding only a config is destroyed, hence the tests.
    ~Decoder()
    {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
};

PocketSphinxRecognizer::PocketSphinxRecognizer(QString userModels)
    : userModels_(std::move(userModels))
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

std::map<QString, PocketSphinxRecognizer::Model> PocketSphinxRecognizer::models() const
{
    std::map<QString, Model> found;
    auto scan = [&found](const QString& root) {
        // An empty path would make QDir mean the current folder. A root that does not exist needs
        // no test, as it lists nothing.
        if (root.isEmpty())
            return;
        const QDir dir(root);
        for (const QFileInfo& localeDir : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            // Folders only: a link could point the decoder anywhere.
            if (localeDir.isSymLink())
                continue;
            Model m;
            const QDir ld(localeDir.absoluteFilePath());
            // With several acoustic folders the last by name wins, because each match overwrites
            // the one before; the dictionary and the language model below keep the first.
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
            // An incomplete folder is skipped, so in the second scan it does not displace a
            // complete system model of that locale.
            if (!m.hmm.isEmpty() && !m.lm.isEmpty() && !m.dict.isEmpty())
                found[localeOf(localeDir.fileName())] = m;
        }
    };
    scan(systemModels);
    scan(userModels_); // a user's model of the same locale takes its place
    return found;
}

QStringList PocketSphinxRecognizer::supportedLocales() const
{
    QStringList ids;
    for (const auto& [id, model] : models())
        ids.append(id);
    return ids;
}

bool PocketSphinxRecognizer::knows(const QString& localeID) const
{
    return models().contains(localeOf(localeID));
}

bool PocketSphinxRecognizer::supportsOnDevice(const QString& localeID) const
{
    return knows(localeID); // every model here is on this machine
}

bool PocketSphinxRecognizer::isAvailable(const QString& localeID) const
{
    return knows(localeID);
}

QString PocketSphinxRecognizer::cleanWord(const QString& token)
{
    if (token.isEmpty() || token.startsWith(u'<') || token.startsWith(u'[') || token.startsWith(u'+'))
        return {};
    QString word = token;
    if (word.endsWith(u')')) {
        // "read(2)" has its bracket at 4 and becomes "read". A bracket at 0 is left alone, since
        // cutting there would give the empty text that means a filler.
        const qsizetype open = word.lastIndexOf(u'(');
        if (open > 0)
            word.truncate(open);
    }
    return word;
}

SpeechRecognizer::Result PocketSphinxRecognizer::recognize(
    const QString& localeID, const QString& wavPath, const std::atomic<bool>& cancelled)
{
    auto failure = [](int code, const QString& text) {
        Result r;
        r.error = SpeechError {domain, code, text};
        return r;
    };
    // Read before the lock is taken, so a bad file fails without waiting for another recognition
    // or loading a model. The rate must equal the -samprate given below, as nothing here
    // resamples.
    const std::optional<WavFile::Sound> sound = WavFile::read(wavPath);
    if (!sound || sound->rate != 16000)
        return failure(failedCode, QStringLiteral("The sound file could not be read."));

    std::lock_guard guard(lock_);
    const QString id = localeOf(localeID);
    // The lookup adds an empty entry for a new locale. It stays empty when loading fails, so the
    // next call tries again.
    std::unique_ptr<Decoder>& decoder = decoders_[id];
    if (!decoder) {
        const std::map<QString, Model> all = models();
        const auto it = all.find(id);
        if (it == all.end())
            return failure(failedCode, QStringLiteral("There is no speech model for this language."));
        auto made = std::make_unique<Decoder>();
        const QByteArray hmm = it->second.hmm.toLocal8Bit(), lm = it->second.lm.toLocal8Bit(),
                         dict = it->second.dict.toLocal8Bit();
        // One pass of the tree search with narrower beams and every other frame scored: about five
        // times faster than the decoder's defaults (the second passes alone double the time), which
        // is what lets a long clip be captioned in a fraction of its length, for a few more
        // misheard words.
        made->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
            "-dict", dict.constData(), "-samprate", "16000", "-fwdflat", "no", "-bestpath", "no", "-ds", "2",
            "-topn", "2", "-maxwpf", "5", "-maxhmmpf", "1500", "-pl_window", "10", "-beam", "1e-40", "-wbeam",
            "1e-30", "-pbeam", "1e-40", nullptr);
        if (made->config)
            made->ps = ps_init(made->config);
        if (!made->ps)
            return failure(failedCode, QStringLiteral("The speech model could not be loaded."));
        decoder = std::move(made);
    }

    ps_decoder_t* ps = decoder->ps;
    if (ps_start_utt(ps) < 0)
        return failure(failedCode, QStringLiteral("The speech recognizer could not start."));
    const std::vector<short>& samples = sound->samples;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        if (cancelled.load()) {
            // The decoder is kept for later calls, so each way out after a successful ps_start_utt
            // has to end the utterance, or the next start would fail.
            ps_end_utt(ps);
            return failure(cancelledCode, QStringLiteral("Recognition was cancelled."));
        }
        const std::size_t n = std::min(block, samples.size() - at);
        if (ps_process_raw(ps, samples.data() + at, n, FALSE, FALSE) < 0) {
            ps_end_utt(ps);
            return failure(failedCode, QStringLiteral("The speech recognizer could not read the sound."));
        }
    }
    // Ending the utterance lets the decoder finish the frames it still holds, so the segments are
    // read only after this.
    ps_end_utt(ps);
    if (cancelled.load())
        return failure(cancelledCode, QStringLiteral("Recognition was cancelled."));

    Result result;
    // ps_seg_next frees the iterator when it returns null, so the loop runs to its end; leaving it
    // early would need ps_seg_free.
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const QString word = cleanWord(QString::fromUtf8(ps_seg_word(seg)));
        if (word.isEmpty())
            continue;
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        // ef is the word's last frame, hence the + 1: frames 50 to 79 give a start of 0.5 s and a
        // length of 0.3 s.
        result.segments.append({word, sf / frameRate, (ef - sf + 1) / frameRate});
    }
    if (result.segments.isEmpty())
        result.error = SpeechError::noSpeech();
    return result;
}

} // namespace tx
