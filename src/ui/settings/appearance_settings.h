// The Appearance tab: the theme grid (every look the pickers list, the current one marked), the
// interface scale and the panels' brightness and contrast. Every control writes its setting the
// moment it changes; opening the tab writes nothing: controls are set from the stored values with
// their signals blocked, and a stored scale that is none of the four options selects no option and
// stays as stored. The grid follows the theme store and "look". Main thread only.
#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QPushButton;

namespace tx {

class SettingsHub;
class ThemeStore;
class ThemeSwatch;
class ValueRow;

class AppearanceSettings : public QWidget {
    Q_OBJECT
public:
    struct ScaleOption {
        const char* title;
        double value;
    };
    static constexpr ScaleOption scales[]
        = {{"Small", 0.9}, {"Normal", 1.0}, {"Large", 1.15}, {"Extra large", 1.3}};
    static constexpr double brightnessRange = 0.15; // -0.15 … 0.15
    static constexpr double contrastMin = 0.8;
    static constexpr double contrastMax = 1.3;
    static inline const QString note = QStringLiteral(
        "Changes apply straight away. Themes you make in Theme Maker appear in the list above.");

    AppearanceSettings(SettingsHub& hub, ThemeStore& store, QWidget* parent = nullptr);

    QList<ThemeSwatch*> swatches() const { return swatches_; }
    ThemeSwatch* swatch(const QString& lookId) const;
    // The scale option buttons in order, "Small" first.
    QList<QAbstractButton*> scaleButtons() const;
    // The panels' brightness (−0.15 … 0.15) and contrast (0.8 … 1.3), as the hub holds them.
    ValueRow* brightnessRow() const { return brightness_; }
    ValueRow* contrastRow() const { return contrast_; }
    QPushButton* brightnessReset() const { return brightnessReset_; }
    QPushButton* contrastReset() const { return contrastReset_; }

private:
    void rebuildGrid();
    void sync();

    SettingsHub& hub_;
    ThemeStore& store_;
    QGridLayout* grid_ = nullptr;
    QList<ThemeSwatch*> swatches_;
    QButtonGroup* scaleGroup_ = nullptr;
    ValueRow* brightness_ = nullptr;
    ValueRow* contrast_ = nullptr;
    QPushButton* brightnessReset_ = nullptr;
    QPushButton* contrastReset_ = nullptr;
};

} // namespace tx
