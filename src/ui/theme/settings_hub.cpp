/*
 * Reads and writes the interface settings straight through the defaults store, keeping no copy of
 * its own, so a getter falls back to its default when the key gives no value. Each setter stores
 * first and emits changed(key) after, so a directly connected slot that reads the setting back
 * gets the new value. The signal goes out even when the value is the one already stored.
 */
#include "ui/theme/settings_hub.h"

#include "platform/sys/defaults.h"
#include "ui/theme/tfonts.h"
#include "ui/theme/theme_store.h"

namespace tx {

SettingsHub::SettingsHub(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
}

SettingsHub& SettingsHub::shared()
{
    static SettingsHub* hub = new SettingsHub(Defaults::standard()); // lives as long as the process
    return *hub;
}

QString SettingsHub::lookId() const
{
    return defaults_.string(lookKey).value_or(QStringLiteral("studio"));
}

const QList<CustomTheme>& SettingsHub::customs() const
{
    // The function returns a reference, so the empty list has to be static; a local one would
    // dangle in the caller.
    static const QList<CustomTheme> none;
    return themes_ ? themes_->customs() : none;
}

Look SettingsHub::look() const
{
    return Look::named(lookId(), customs());
}

QList<Look> SettingsHub::looks() const
{
    return Look::all(customs());
}

double SettingsHub::uiScale() const
{
    return TFonts::scale(defaults_);
}

double SettingsHub::panelBrightness() const
{
    return defaults_.number(brightnessKey).value_or(0.0);
}

double SettingsHub::panelContrast() const
{
    return defaults_.number(contrastKey).value_or(1.0);
}

void SettingsHub::setLookId(const QString& id)
{
    setString(lookKey, id);
}

void SettingsHub::setUiScale(double scale)
{
    defaults_.setNumber(scaleKey, scale);
    emit changed(scaleKey);
}

void SettingsHub::setPanelBrightness(double brightness)
{
    defaults_.setNumber(brightnessKey, brightness);
    emit changed(brightnessKey);
}

void SettingsHub::setPanelContrast(double contrast)
{
    defaults_.setNumber(contrastKey, contrast);
    emit changed(contrastKey);
}

void SettingsHub::setString(const QString& key, const QString& value)
{
    defaults_.setString(key, value);
    emit changed(key);
}

void SettingsHub::remove(const QString& key)
{
    defaults_.remove(key);
    emit changed(key);
}

} // namespace tx
