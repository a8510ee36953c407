// The hidden rainbow look: switching it on remembers the selected look, switching it off restores
// it. Works only through the settings, so every view follows the change of "look".
#pragma once

#include <QString>
#include <optional>

namespace tx {

class SettingsHub;

namespace SecretCodes {

inline const QString rainbowID = QStringLiteral("rainbow");

struct NextLook {
    QString look; // the id to select
    std::optional<QString> save; // the id to remember; none removes the remembered one
    bool rainbowOn = false;

    friend bool operator==(const NextLook&, const NextLook&) = default;
};

// The decision alone: from rainbow back to `saved` (or "studio"), from anything else to rainbow.
NextLook nextLook(const QString& current, const std::optional<QString>& saved);

// Applies nextLook() to the stored "look" and "tx.lookBeforeRainbow"; true when rainbow is now on.
// "look" is written last, so observers of it see the remembered look already in place.
bool toggleRainbow(SettingsHub& hub);

} // namespace SecretCodes

} // namespace tx
