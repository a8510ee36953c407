// The Music tab of the browser panel: the music library's header (song count, the On switch, the
// folder menu), the search field, the "Not connected" lines and one row per song found. It holds
// no library state: everything shown comes from the observed MusicLibrary, and every action is a
// call on it or on the editor model (imports and the status line). Main thread only.
#pragma once

#include "browser/music_library.h"
#include "ui/kit/themed.h"
#include "ui/theme/look.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tx {

class EditorModel;
class Label2;

class MusicTab : public QWidget, public Themed {
    Q_OBJECT
public:
    struct Services {
        // Opens a file-manager window showing the folder itself, nothing selected.
        std::function<void(const QString& folder)> openFolder;
        // Opens a file-manager window with the file selected.
        std::function<void(const QString& file)> revealFile;
    };

    static constexpr int kRowLimit = 400;
    // Seconds after a scan when showing the tab reads the library again.
    static constexpr double kStaleSeconds = 600;

    MusicTab(MusicLibrary& library, EditorModel& model, const Look& look, Services services,
        QWidget* parent = nullptr);
    ~MusicTab() override;

    void setLook(const Look& look) override;

    // Adds one song to the media bin through the import, and says so on the status line.
    void add(const MusicLibrary::Song& song);

    // What is on screen, for the tests and the accessibility tree.
    QString headerText() const;
    QCheckBox* onSwitch() const { return on_; }
    QToolButton* folderButton() const { return folders_; }
    // The folder menu as it is when opened.
    QMenu* folderMenu();
    QLineEdit* searchField() const { return search_; }
    bool switchedOffTextShown() const;
    // The empty-list text shown, or empty when rows are shown.
    QString emptyText() const;
    QStringList missingLines() const;
    int rowCount() const;
    QWidget* rowWidget(int row) const;
    QAbstractButton* listenButton(int row) const;
    // The context menu of a row as it opens.
    QMenu* rowMenu(int row);
    // What dragging a row carries: a file URL, or nothing.
    std::unique_ptr<QMimeData> dragData(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Row;
    void refresh();
    void rebuildRows(const QList<MusicLibrary::Song>& results);
    void fillFolderMenu();
    void setOn(bool on);

    MusicLibrary& lib_;
    EditorModel& model_;
    Look look_;
    Services services_;
    Label2* header_ = nullptr;
    QCheckBox* on_ = nullptr;
    QToolButton* folders_ = nullptr;
    QMenu* folderMenu_ = nullptr;
    QLabel* offText_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* missingBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
    QLabel* empty_ = nullptr;
    QList<Row*> rows_;
    QList<QLabel*> missing_;
    QPointer<QMenu> rowMenu_;
};

} // namespace tx
