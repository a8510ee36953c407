#include "ui/theme/tfonts.h"

#include "platform/sys/defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QSet>
#include <algorithm>

namespace tx {

namespace {

// The smallest point size a QFont is given: a scale of 0 or below still yields a usable font.
constexpr double minPointSize = 1.0;
// Design sizes are logical pixels; Qt's point is 1/72 in at the 96 dpi logical resolution.
constexpr double pointsPerPixel = 72.0 / 96.0;

} // namespace

QFont FontSpec::font() const
{
    QFont f(family);
    f.setPointSizeF(std::max(px * pointsPerPixel, minPointSize));
    f.setWeight(weight);
    if (mono) {
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    }
    return f;
}

namespace TFonts {

QString fontFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/fonts");
    if (QDir(beside).exists())
        return beside;
#ifdef TX_FONT_DIR
    return QStringLiteral(TX_FONT_DIR);
#else
    return {};
#endif
}

void registerFonts()
{
    registerFonts(fontFolder());
}

void registerFonts(const QString& folder)
{
    static QSet<QString> registered;
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                                QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
        QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = dir.absoluteFilePath(name);
        if (registered.contains(path))
            continue;
        registered.insert(path);
        QFontDatabase::addApplicationFont(path); // failures ignored: the family falls back
    }
}

double scale(const Defaults& defaults)
{
    return defaults.number(QStringLiteral("tx.uiScale")).value_or(1.0);
}

double scale()
{
    return scale(Defaults::standard());
}

FontSpec displaySpec(double size, QFont::Weight weight)
{
    return {displayFamily, size * scale(), weight, false};
}

FontSpec bodySpec(double size, QFont::Weight weight)
{
    return {bodyFamily, size * scale(), weight, false};
}

FontSpec lcdSpec(double size)
{
    return {monoFamily, size * scale(), QFont::Bold, true};
}

} // namespace TFonts

} // namespace tx
