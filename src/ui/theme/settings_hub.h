// The one route for every write of the interface settings: the look ("look"), the interface scale
// ("tx.uiScale") and the panel brightness and contrast ("tx.panelBrightness", "tx.panelContrast"),
// and the rainbow toggle's remembered look. Each write lands in the typed defaults store and is
// announced by changed(key), to which every top-level widget listens to repaint. A look id may name
// one of the user's themes: the hub resolves it against the theme store the composition root hands
// it (useThemes). Main thread only.
#pragma once

#include "ui/theme/custom_theme.h"
#include "ui/theme/look.h"

#include <QObject>
#include <QString>

namespace tx {

class Defaults;
class ThemeStore;

class SettingsHub : public QObject {
    Q_OBJECT
public:
    static inline const QString lookKey = QStringLiteral("look");
    static inline const QString scaleKey = QStringLiteral("tx.uiScale");
    static inline const QString brightnessKey = QStringLiteral("tx.panelBrightness");
    static inline const QString contrastKey = QStringLiteral("tx.panelContrast");
    static inline const QString lookBeforeRainbowKey = QStringLiteral("tx.lookBeforeRainbow");

    explicit SettingsHub(Defaults& defaults, QObject* parent = nullptr);
    // The hub on the process-wide defaults store.
    static SettingsHub& shared();

    Defaults& defaults() const { return defaults_; }

    // The store of the user's themes that look ids are resolved against; null: none (the built-in
    // looks alone). The store outlives its use here, or is taken back with null first.
    void useThemes(const ThemeStore* themes) { themes_ = themes; }
    const ThemeStore* themes() const { return themes_; }
    // The user's themes of that store, in its order; empty without one.
    const QList<CustomTheme>& customs() const;

    // The selected look's id ("studio" when absent) and the look it names.
    QString lookId() const;
    Look look() const;
    // Every look the pickers show: the built-in ones, then the user's themes.
    QList<Look> looks() const;
    double uiScale() const;
    // Added to every panel face as brightness; absent counts as 0.
    double panelBrightness() const;
    // Contrast factor of every panel face; absent or not a number counts as 1.
    double panelContrast() const;

    void setLookId(const QString& id);
    void setUiScale(double scale);
    void setPanelBrightness(double brightness);
    void setPanelContrast(double contrast);
    // Any other interface key: a string, or removal.
    void setString(const QString& key, const QString& value);
    void remove(const QString& key);

signals:
    void changed(const QString& key);

private:
    Defaults& defaults_;
    const ThemeStore* themes_ = nullptr;
};

} // namespace tx
