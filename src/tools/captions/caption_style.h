// Caption looks and modes: the ten built-in looks, the look lookup, the last look used (a user
// default) and the title settings a look gives a caption clip and its word highlights. Sizes are
// pixels of a frame whose shorter side is 1080. Values are immutable; the functions are pure
// except lastStyleID, which the main thread reads and writes.
#pragma once

#include "model/project_settings.h"
#include "model/rgba.h"
#include "model/title_settings.h"

#include <QList>
#include <QString>
#include <optional>

namespace tx {
class Defaults;
}

namespace tx::Captions {

enum class Mode { lines, karaoke, words };

QString rawValue(Mode mode);
std::optional<Mode> modeFromRaw(const QString& raw);
QString label(Mode mode);
QList<Mode> allModes();

RGBA rgb(unsigned hex, double alpha = 1);
inline constexpr RGBA white {1, 1, 1, 1};

// A plain look has no weight, outline, shadow or box and sits at the centre; the colours and the
// font default to what most built-in looks use.
struct Style {
    QString id {};
    QString name {};
    QString font = QStringLiteral("Manrope");
    double size = 0; // pixels on a frame whose shorter side is 1080
    double weight = 0;
    RGBA color = white;
    double outline = 0;
    double shadow = 0;
    std::optional<RGBA> background {};
    int align = 1; // 0 left, 1 centre, 2 right
    double y = 0; // offset from the frame centre as a fraction of the frame height, up positive
    RGBA highlight = rgb(0xFFD23A);
    bool highlightBox = false; // a filled box behind the spoken word, else the word recoloured
    bool uppercase = false;
    bool pop = false;
    int maxChars = 32;
    Mode suggested = Mode::lines;

    double pixelSize(SizeD frame) const;
    int lineLimit(SizeD frame) const;
    double yOffset(SizeD frame) const;
    TitleSettings settings(const QString& text, SizeD frame) const;
    TitleSettings highlightSettings(const TitleSettings& caption) const;

    friend bool operator==(const Style&, const Style&) = default;
};

const QList<Style>& styles();
// The look with that identifier (exact), else the first look.
const Style& style(const QString& id);

inline const QString lastStyleKey = QStringLiteral("tx.captionStyle");
// The identifier stored under "tx.captionStyle"; "clean" when none is stored.
QString lastStyleID(const Defaults& defaults);
void setLastStyleID(Defaults& defaults, const QString& id);

// Halves away from zero, as every caption size and offset is rounded.
double roundHalfAway(double v);

} // namespace tx::Captions
