// The Workspaces tab of the settings: studio, compact and reset; saving the current layout under a
// typed name; one row per saved layout with Load, Update and delete; and the layout the program
// opens with. It keeps no state but the typed name: rows and choice are made anew from the
// workspace on every change. Main thread only.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tx {

class Workspace;

class WorkspaceSettings : public QWidget {
    Q_OBJECT
public:
    static inline const QString layoutNote
        = QStringLiteral("Studio: every module (viewer, timeline, media and effects browser, adjustments) is "
                         "its own window you "
                         "can put on any screen, at any size. Compact: everything back in one window.");
    static inline const QString savedNote = QStringLiteral(
        "A layout remembers Compact or Studio, which windows are open, which screen each is on, "
        "their positions and sizes, and the panel sizes inside the main window.");
    static inline const QString leftIt = QStringLiteral("Use the layout I left it in");

    explicit WorkspaceSettings(Workspace& workspace, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QComboBox* startupPicker() const { return picker_; }
    // The row of a saved layout; null when there is none.
    QWidget* row(const QString& name) const;
    QPushButton* button(const QString& rowName, const QString& title) const;
    // The Layout section's buttons by title ("Studio Mode", "Compact Mode", "Reset Layout").
    QPushButton* layoutButton(const QString& title) const;

private:
    void rebuild();

    Workspace& workspace_;
    QLineEdit* name_ = nullptr;
    QPushButton* save_ = nullptr;
    QComboBox* picker_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace tx
