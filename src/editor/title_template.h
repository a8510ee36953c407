// A ready-made title look: name, text and styling, vertical offset, length and effects. Adding a
// title copies these into a new title clip; the clip keeps no link back to its template.
#pragma once

#include "model/effect_instance.h"
#include "model/title_settings.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

class TitleTemplate {
public:
    // New effect instances of the built-in preset with that identifier; none when the catalogue
    // has no such preset.
    using PresetInstances = std::function<std::optional<QList<EffectInstance>>(const QString& presetID)>;

    static inline const QString glowPresetID = QStringLiteral("glow.gold-glow");

    TitleTemplate(QString name, TitleSettings settings, double y = 0, double duration = 5,
        QList<EffectInstance> effects = {});

    // The eight built-in templates, made anew on every call (new identifiers, new effect
    // instances). The Glowing Title takes its effects from the preset library set below.
    static QList<TitleTemplate> all();
    // The same from the given preset lookup (tests, or a caller with its own catalogue).
    static QList<TitleTemplate> all(const PresetInstances& presets);
    // The built-in preset catalogue used by all(); the application sets it once at start-up.
    static void setPresetLibrary(PresetInstances presets);

    const QUuid& id() const { return id_; }
    const QString& name() const { return name_; }
    const TitleSettings& settings() const { return settings_; }
    double y() const { return y_; } // pixels of the project frame
    void setY(double y) { y_ = y; }
    double duration() const { return duration_; } // seconds
    void setDuration(double seconds) { duration_ = seconds; }
    const QList<EffectInstance>& effects() const { return effects_; }
    void setEffects(QList<EffectInstance> effects) { effects_ = std::move(effects); }

private:
    QUuid id_ = QUuid::createUuid();
    QString name_;
    TitleSettings settings_;
    double y_;
    double duration_;
    QList<EffectInstance> effects_;
};

} // namespace tx
