// The Theme Maker tab: edits one user theme (name, light switch, nine colours) with a live
// preview, saves it into the theme store and makes it current, and lists the saved themes with
// Edit, Export… and delete, plus Import Theme…. Nothing of the theme being edited is stored until
// it is saved. The colour panel and the file panels come from the seams given. Main thread only.
#pragma once

#include "ui/theme/custom_theme.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tx {

class FileDialogs;
class Panel;
class SettingsHub;
class ThemeStore;
class ThemeSwatch;
class Key;
class LCD;

class ThemeMakerSettings : public QWidget {
    Q_OBJECT
public:
    struct Seams {
        // The colour panel without opacity; none when cancelled.
        std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;
        // The open and save panels of Import Theme… and Export….
        FileDialogs* dialogs = nullptr;
    };

    struct ColourRow {
        const char* label;
        std::uint32_t CustomTheme::*field;
    };
    static const QList<ColourRow>& colourRows();

    ThemeMakerSettings(SettingsHub& hub, ThemeStore& store, Seams seams, QWidget* parent = nullptr);

    const CustomTheme& theme() const { return t_; }
    bool editingExisting() const { return editingExisting_; }
    // A new theme from a look: a fresh id, the look's name with " (mine)", its colours.
    static CustomTheme fromLook(const Look& look);

    // The commands, as their buttons run them.
    void save();
    void newTheme();
    void startFromCurrent();
    void edit(const QString& id);
    void exportTheme(const QString& id);
    void remove(const QString& id);
    std::optional<CustomTheme> importTheme();
    // What a colour well does once a colour was picked.
    void pick(std::uint32_t CustomTheme::*field, const QColor& colour);

    QLineEdit* nameField() const { return name_; }
    QCheckBox* lightToggle() const { return light_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* button(const QString& title) const; // "New", "Start from Current", "Import Theme…"
    QPushButton* well(const QString& label) const;
    ThemeSwatch* preview() const { return preview_; }
    // The saved-theme list's button of a row ("Edit", "Export…", "Delete"); null when none.
    QPushButton* rowButton(const QString& id, const QString& title) const;
    int rowCount() const;

private:
    // The tab's two columns and their parts.
    QWidget* editorColumn();
    void addColourWells(QFormLayout* form, QWidget* owner);
    QWidget* previewColumn();
    Panel* previewPanel(QWidget* owner);
    QScrollArea* themeList(QWidget* owner);
    // A command button in `into`, listed for button().
    void addCommand(const QString& title, std::function<void()> run, QBoxLayout* into, QWidget* owner);
    void syncForm();
    void syncPreview();
    void rebuildRows();

    SettingsHub& hub_;
    ThemeStore& store_;
    Seams seams_;
    CustomTheme t_;
    bool editingExisting_ = false;
    QLineEdit* name_ = nullptr;
    QCheckBox* light_ = nullptr;
    QList<QPushButton*> wells_;
    QPushButton* save_ = nullptr;
    QList<QPushButton*> commands_;
    ThemeSwatch* preview_ = nullptr;
    Panel* panel_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

} // namespace tx
