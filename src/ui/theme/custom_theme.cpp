/*
 * Expands a theme's nine colours and light switch into a full Look, mixing the in-between shades
 * from neighbouring colours.
 */
#include "ui/theme/custom_theme.h"

#include "ui/theme/hex_color.h"

#include <QUuid>

namespace tx {

QString CustomTheme::freshId()
{
    return QStringLiteral("custom-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

Look CustomTheme::look() const
{
    using HexColor::mix;
    // The extreme that wells and the LCD glass are pulled towards: white for light themes, black
    // for dark ones. With the default background, the well's red is 7 × 0.7 = 4.9, rounded to 5.
    const std::uint32_t w = light ? 0xFFFFFF : 0x000000;
    Look l;
    l.id = id;
    l.name = name;
    l.bg = Look::c(background);
    l.panelTop = Look::c(panels);
    l.panelBottom = Look::c(mix(panels, background, 0.45));
    l.well = Look::c(mix(background, w, 0.3));
    l.line = Look::c(mix(panels, text, 0.12));
    l.text = Look::c(text);
    l.soft = Look::c(mix(text, panels, 0.18));
    l.muted = Look::c(mix(text, panels, 0.42));
    l.accent = Look::c(accent);
    l.accent2 = Look::c(accent2);
    l.video = Look::c(video);
    l.audio = Look::c(audio);
    l.title = Look::c(titles);
    l.solid = Look::c(mix(video, titles, 0.5));
    l.lcd = Look::c(timecode);
    l.lcdGlass = Look::c(mix(timecode, w, 0.9));
    l.carbon = false;
    l.keyTop = Look::c(light ? 0xFFFFFF : 0x4A4F57);
    l.keyBottom = Look::c(light ? 0xDDE2E9 : 0x24272B);
    l.dark = !light;
    return l;
}

} // namespace tx
