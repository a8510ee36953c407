/*
 * Prepares what the speech synthesiser needs and names what it makes. Engine voices become display
 * entries with readable language and quality, sorted so that those nearest the user's locale come
 * first. Rate and pitch are brought into range before they reach the engine. A recording's file
 * name is built from the local time and the first words of the text, then numbered if that name is
 * taken in the folder.
 */
#include "tools/voice/speech_maker.h"

#include "model/app_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tx::SpeechMaker {

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// Other numbers give an empty text, which label() leaves out.
QString quality(int q)
{
    if (q == 3)
        return QStringLiteral("Premium");
    if (q == 2)
        return QStringLiteral("Enhanced");
    return {};
}

// Smaller sorts first. The words must match those quality() returns, or a better voice falls to
// the last rank.
int qualityRank(const QString& q)
{
    if (q == u"Premium")
        return 0;
    if (q == u"Enhanced")
        return 1;
    return 2;
}

} // namespace

QString Voice::label() const
{
    QString s = name + dot + language;
    if (!quality.isEmpty())
        s += dot + quality;
    return s;
}

// Gives "English (United Kingdom)" for "en-GB"; a code QLocale doesn't know is returned as it
// stands.
QString languageName(const QString& langCode)
{
    const QLocale locale(langCode);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return langCode;
    QString name = QLocale::languageToString(locale.language());
    // QLocale fills in a likely territory even for a bare "en", so one is shown only when the code
    // itself names it: two characters, or three starting with a digit as in "es-419". The search
    // starts after the language, and a script such as "Hans" is passed over.
    const QStringList parts = langCode.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const bool namesTerritory = std::any_of(parts.begin() + std::min<qsizetype>(1, parts.size()), parts.end(),
        [](const QString& p) { return p.size() == 2 || (p.size() == 3 && p[0].isDigit()); });
    if (namesTerritory && locale.territory() != QLocale::AnyTerritory)
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QStringLiteral(")");
    return name;
}

QString languageTag(const QString& locale)
{
    // A POSIX name may carry a code set and a modifier ("en_GB.UTF-8@euro"); neither is language.
    QString tag = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // The C and POSIX locales (a fresh system's "C.UTF-8") name no language at all.
    if (tag.compare(u"C", Qt::CaseInsensitive) == 0 || tag.compare(u"POSIX", Qt::CaseInsensitive) == 0)
        return {};
    // Hyphens in place of underscores let sortVoices compare the tag directly with a voice's
    // language code: "en_GB.UTF-8" becomes "en-GB".
    return tag.replace(QLatin1Char('_'), QLatin1Char('-'));
}

void sortVoices(QList<Voice>& list, const QString& locale)
{
    const QString tag = languageTag(locale);
    const QStringList pieces = tag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Without a usable locale English comes first. For "de_AT" the ranks are 0 for "de-AT", 1 for
    // "de-DE" and 2 for "en-US".
    const QString prefix = pieces.isEmpty() ? QStringLiteral("en") : pieces.first();
    auto rank = [&](const Voice& v) {
        if (!tag.isEmpty() && v.langCode == tag)
            return 0;
        return v.langCode.startsWith(prefix) ? 1 : 2;
    };
    // QString's operator< compares UTF-16 code units; code points order the same outside the
    // surrogate range, and compare() is the code-point form.
    auto less
        = [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; };
    // Within a rank, voices are grouped by language name, then go from best quality down, then by
    // name.
    std::stable_sort(list.begin(), list.end(), [&](const Voice& a, const Voice& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (a.language != b.language)
            return less(a.language, b.language);
        if (qualityRank(a.quality) != qualityRank(b.quality))
            return qualityRank(a.quality) < qualityRank(b.quality);
        return less(a.name, b.name);
    });
}

QList<Voice> voices(const QList<SynthVoice>& engineVoices, const QString& locale)
{
    QList<Voice> list;
    for (const SynthVoice& v : engineVoices)
        list.append({v.id, v.name, languageName(v.langCode), quality(v.quality), v.langCode});
    sortVoices(list, locale);
    return list;
}

QList<Voice> voices(SpeechSynthesizer& synth)
{
    return voices(synth.voices(), QLocale::system().name());
}

Utterance utterance(const QString& text, const QString& voiceID, double rate, double pitch)
{
    Utterance u;
    u.text = text;
    u.voiceID = voiceID;
    // Clamping would let a NaN through, since every comparison with it is false, so it is replaced
    // first.
    const double r = std::isnan(rate) ? SpeechSynthesizer::defaultRate : rate;
    const double p = std::isnan(pitch) ? 1.0 : pitch;
    u.rate = double(float(std::clamp(r, SpeechSynthesizer::minimumRate, SpeechSynthesizer::maximumRate)));
    // A pitch of 3 becomes 2 and one of 0.2 becomes 0.5; the result is rounded to single
    // precision, like the rate.
    u.pitch = double(float(std::clamp(p, 0.5, 2.0)));
    return u;
}

QString folder()
{
    const QString dir = QDir(AppFolders::support()).filePath(QStringLiteral("Voice"));
    // Makes missing parent folders too, and does nothing harmful when the folder exists.
    QDir().mkpath(dir);
    return dir;
}

QString fileName(const QString& text, const QDateTime& localTime)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString joined = words.mid(0, 6).join(QLatin1Char(' '));
    QString kept;
    // Goes by code points, so a character outside the 16-bit range is tested and kept whole.
    // Slashes, quotes and other punctuation are dropped: "Hello, world!" leaves "Hello world".
    for (char32_t c : joined.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U' ')
            kept.append(QString::fromUcs4(&c, 1));
    }
    const QList<uint> scalars = kept.toUcs4();
    // Cuts to 40 code points without splitting a surrogate pair; trimming afterwards removes a
    // space left at the cut. If nothing remains, the name is just the time.
    QString cut = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(scalars.constData()), std::min<qsizetype>(40, scalars.size()))
                      .trimmed();
    // Dots separate the time's parts because some file systems don't allow colons in names.
    QString name = QStringLiteral("Voice ") + localTime.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (!cut.isEmpty())
        name += QLatin1Char(' ') + cut;
    return name + QStringLiteral(".wav");
}

QString filePath(const QString& text, const QDateTime& localTime, const QString& dir)
{
    const QString name = fileName(text, localTime);
    const QDir d(dir);
    QString path = d.filePath(name);
    // Takes off the 4 characters of ".wav" so the number goes before the extension: a second file
    // of the same name ends in " 2.wav", the next in " 3.wav".
    const QString stem = name.chopped(4);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = d.filePath(stem + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".wav"));
    return path;
}

} // namespace tx::SpeechMaker
