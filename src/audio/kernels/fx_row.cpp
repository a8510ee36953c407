/*
 * Provides the common start of an effect's row, plus the tempo and note names that effects share.
 */
#include "audio/kernels/fx_row.h"

namespace tx {

FXSpec fxRow(const char* code, const char* name, const char* category, bool cantrelle)
{
    FXSpec s;
    s.code = QString::fromLatin1(code);
    s.name = QString::fromUtf8(name);
    s.category = QString::fromUtf8(category);
    s.cantrelle = cantrelle;
    return s;
}

namespace KalmoraFX {

// One cell for the whole program, created at 120 on the first call; writers and readers reach the
// same object through the reference.
SharedDouble& tempo()
{
    static SharedDouble t(120);
    return t;
}

const QStringList& keys()
{
    static const QStringList k {QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"),
        QStringLiteral("D#"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F#"),
        QStringLiteral("G"), QStringLiteral("G#"), QStringLiteral("A"), QStringLiteral("A#"),
        QStringLiteral("B")};
    return k;
}

} // namespace KalmoraFX

} // namespace tx
