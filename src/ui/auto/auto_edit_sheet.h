// The sheet in which the user starts an Auto Edit: a grid of recipe cards, the song, the length,
// the number of versions, Cancel and Make. Make hands the choice to `make` and closes; the versions
// arrive later as new sequence tabs. Every opening starts from the initial choice (the first
// recipe, 5 versions, the whole song, the first song of the bin). The sheet is drawn in the look's
// colours; each recipe card shows its name and its whole description, wrapped to the card's
// width. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tx {

class EditorDocument;
struct AutoRecipe;
struct MediaItem;

class AutoEditSheet : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<void(
        const AutoRecipe&, const std::optional<QUuid>& musicID, int count, std::optional<double> length)>;

    AutoEditSheet(EditorDocument& model, const Look& look, Make make, std::function<void()> close,
        QWidget* parent = nullptr);

    // The sound-only items of the bin, in bin order: the only ones offered as the song.
    static QList<MediaItem> songs(const EditorDocument& model);

    QString recipe() const { return recipe_; }
    // The recipe cards in catalogue order, each named after its recipe's id.
    QList<QAbstractButton*> cards() const { return cards_; }
    void chooseRecipe(const QString& id);
    std::optional<QUuid> music() const;
    int count() const;
    // 0: the whole song.
    double lengthChoice() const;
    QPushButton* makeButton() const { return make_; }
    QPushButton* cancelButton() const { return cancel_; }
    QComboBox* songPicker() const { return song_; }
    QComboBox* lengthPicker() const { return length_; }
    QSpinBox* countStepper() const { return count_; }

    void runMake();
    void runCancel();

private:
    void refreshCards();
    void refreshMakeTitle();

    EditorDocument& model_;
    Look look_;
    Make makeAction_;
    std::function<void()> close_;
    QString recipe_;
    QList<QAbstractButton*> cards_;
    QComboBox* song_ = nullptr;
    QComboBox* length_ = nullptr;
    QSpinBox* count_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* make_ = nullptr;
};

} // namespace tx
