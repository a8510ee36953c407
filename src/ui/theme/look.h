// The colour theme of the program's own interface: a plain value handed to every view that draws.
// Switching theme means handing every view another Look; the chosen look is kept in the user
// defaults only as its id ("look"), and views turn that id into a value with Look::named() over
// the user's themes (SettingsHub::look() does it with the themes the root gave the hub).
//
// Colours are sRGB. The built-in looks are built once, on first use (thread-safe statics); the list
// of all looks is computed on every access from the user's themes it is given. Lookups run on the
// main thread.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>

namespace tx {

struct CustomTheme;

struct Look {
    QString id; // stable identifier, the value stored under "look"
    QString name; // shown in theme pickers
    QColor bg; // window background
    QColor panelTop; // top of a panel's vertical gradient
    QColor panelBottom; // bottom of a panel's vertical gradient
    QColor well; // recessed wells (a knob's track)
    QColor line; // separator lines
    QColor text; // primary text; the legend of an unlit key
    QColor soft; // secondary text; panel labels
    QColor muted; // dim captions (a knob's label)
    QColor accent; // a lit key's face, a knob's arc and pointer
    QColor accent2; // second highlight
    QColor video; // video tracks and clips
    QColor audio; // audio tracks and clips
    QColor title; // title clips
    QColor solid; // solid-colour clips
    QColor lcd; // LCD digits and glow
    QColor lcdGlass; // glass behind LCD digits; the legend of a lit key
    bool carbon = false; // panels show the carbon weave instead of the brushed gradient
    QColor keyTop = c(0x4A4F57);
    QColor keyBottom = c(0x24272B);
    bool dark = true; // deeper panel shading and darker key edges

    // An sRGB colour from 0xRRGGBB; the top eight bits are ignored.
    static QColor c(std::uint32_t rgb, double opacity = 1.0);

    static const Look& studio();
    static const Look& carbonLook(); // "carbon" (the field of the same name is the weave flag)
    static const Look& crimson();
    static const Look& ice();
    static const Look& goldRush();
    static const Look& midnight();
    static const Look& forest();
    static const Look& sunset();
    static const Look& matrix();
    static const Look& roseGold();
    static const Look& blackout();
    static const Look& arctic();
    // Hidden: found only by named("rainbow"), never in all().
    static const Look& rainbow();

    // The twelve built-in looks, studio first, arctic last.
    static const QList<Look>& builtIn();
    // builtIn() followed by the user's themes `customs` in their order; what pickers show.
    static QList<Look> all(const QList<CustomTheme>& customs);
    // First look of all(customs) then rainbow() whose id equals `id` exactly; studio() when none
    // does.
    static Look named(const QString& id, const QList<CustomTheme>& customs);

    friend bool operator==(const Look&, const Look&) = default;
};

} // namespace tx
