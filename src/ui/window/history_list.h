// The HISTORY panel: every undo step the model holds, from "Start of session" to the current state
// and on into the steps that can be redone; a click on a row jumps there. Rows are rebuilt from the
// model's stacks whenever its history changes and kept by row number, so unchanged rows are not
// touched. Shown, it scrolls the current row to the bottom of the list. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tx {

class EditorModel;
class HistoryRowButton;

class HistoryList : public QWidget, public Themed {
    Q_OBJECT
public:
    static inline const QString hint = QStringLiteral(
        "Click a step to go back to it. Steps after it turn grey; click one to go forward again.");

    HistoryList(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    int rowCount() const { return int(rows_.size()); }
    HistoryRowButton* rowAt(int index) const { return rows_.value(index); }
    QScrollArea* scrollArea() const { return scroll_; }
    // Scrolls so that the current row lies at the bottom of the visible list.
    void scrollToCurrent();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    EditorModel& model_;
    Look look_;
    QLabel* title_;
    QLabel* hint_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    QList<HistoryRowButton*> rows_;
    int seenVersion_ = -1;
};

} // namespace tx
