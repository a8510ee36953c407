// The three interface typefaces at the user's interface scale: a heavy display face ("Unbounded")
// for headings, a body face ("Manrope") for labels and keys, and a monospaced face for LCD
// read-outs. Callers give sizes in points at scale 1; the result is size × "tx.uiScale".
//
// A request gives a FontSpec first (pure value, the scale kept as stored, even 0 or negative) and
// a QFont from it; only the QFont clamps the size to what a font can have. The scale is not
// cached: every request reads the defaults again. Main thread.
#pragma once

#include <QFont>
#include <QString>

namespace tx {

class Defaults;

struct FontSpec {
    QString family;
    double px = 0; // size × interface scale, unclamped
    QFont::Weight weight = QFont::Normal;
    bool mono = false;

    QFont font() const;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

namespace TFonts {

inline const QString displayFamily = QStringLiteral("Unbounded");
inline const QString bodyFamily = QStringLiteral("Manrope");
// The monospaced system face on Linux; bold is the LCD weight.
inline const QString monoFamily = QStringLiteral("DejaVu Sans Mono");

// Registers every font file (.ttf, .otf, .woff, .woff2) in the application's font folder for this
// process. A missing folder or file is skipped silently; a second call registers nothing new.
void registerFonts();
void registerFonts(const QString& folder);
// Where the application's own font files are: "resources/fonts" next to the program when it
// exists, else the folder the build found them in.
QString fontFolder();

// The number under "tx.uiScale", else 1 (absent, or not a number).
double scale(const Defaults& defaults);
double scale();

FontSpec displaySpec(double size, QFont::Weight weight = QFont::ExtraBold);
FontSpec bodySpec(double size, QFont::Weight weight = QFont::Normal);
FontSpec lcdSpec(double size);

inline QFont display(double size, QFont::Weight weight = QFont::ExtraBold)
{
    return displaySpec(size, weight).font();
}
inline QFont body(double size, QFont::Weight weight = QFont::Normal)
{
    return bodySpec(size, weight).font();
}
inline QFont lcd(double size)
{
    return lcdSpec(size).font();
}

} // namespace TFonts

} // namespace tx
