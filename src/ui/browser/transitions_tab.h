// The Transitions tab: the preset count, the hint that follows the selected cuts, and the presets
// in one section per category on a rounded well. "Add" buttons follow the selection at once.
// Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace tx {

class EditorModel;
class Label2;
class TransitionRow;

class TransitionsTab : public QWidget {
    Q_OBJECT
public:
    TransitionsTab(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    Label2* header() const { return header_; }
    QLabel* hint() const { return hint_; }
    const QList<TransitionRow*>& rows() const { return rows_; }
    // The section headers in order.
    QStringList sectionTitles() const;

private:
    void syncSelection();

    EditorModel& model_;
    Look look_;
    Label2* header_ = nullptr;
    QLabel* hint_ = nullptr;
    QList<QLabel*> sections_;
    QList<TransitionRow*> rows_;
};

} // namespace tx
