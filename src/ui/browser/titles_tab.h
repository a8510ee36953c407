// The Titles tab: one button per built-in title template (added at the playhead) and the five
// colour solid swatches (each added as a solid-colour clip). Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace tx {

class EditorModel;

class TitlesTab : public QWidget {
    Q_OBJECT
public:
    TitlesTab(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    const QList<QAbstractButton*>& titleButtons() const { return titles_; }
    const QList<QAbstractButton*>& swatches() const { return swatches_; }

private:
    QList<QAbstractButton*> titles_;
    QList<QAbstractButton*> swatches_;
};

} // namespace tx
