/*
 * Flips the rainbow look in two halves: a pure decision from the stored ids, then its writes
 * through the hub.
 */
#include "ui/theme/secret_codes.h"

#include "platform/sys/defaults.h"
#include "ui/theme/settings_hub.h"

namespace tx::SecretCodes {

NextLook nextLook(const QString& current, const std::optional<QString>& saved)
{
    if (current == rainbowID)
        return {saved.value_or(QStringLiteral("studio")), std::nullopt, false};
    return {rainbowID, current, true};
}

bool toggleRainbow(SettingsHub& hub)
{
    const QString current = hub.lookId();
    const auto saved = hub.defaults().string(SettingsHub::lookBeforeRainbowKey);
    const NextLook next = nextLook(current, saved);
    // With "ice" selected, one call remembers "ice" and selects rainbow; the next selects "ice"
    // and removes the remembered id.
    if (next.save)
        hub.setString(SettingsHub::lookBeforeRainbowKey, *next.save);
    else
        hub.remove(SettingsHub::lookBeforeRainbowKey);
    hub.setLookId(next.look);
    return next.rainbowOn;
}

} // namespace tx::SecretCodes
