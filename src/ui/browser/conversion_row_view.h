// One conversion row of the media bin: the file name and the progress, or the failure with a
// button that dismisses this row only. Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "ui/theme/look.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tx {

class EditorModel;
class SymbolView;

class ConversionRowView : public QWidget {
    Q_OBJECT
public:
    ConversionRowView(EditorModel& model, const Conversion& c, const Look& look, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }
    SymbolView* symbol() const { return symbol_; }
    // The status line ("Converting… 53%") or the error text.
    QString statusText() const;
    QAbstractButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUuid id_;
    Look look_;
    SymbolView* symbol_ = nullptr;
    QLabel* status_ = nullptr;
    QAbstractButton* dismiss_ = nullptr;
};

} // namespace tx
