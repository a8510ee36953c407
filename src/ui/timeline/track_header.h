// The header of one track row: colour strip, the name as an editable field and the small toggle
// and command buttons; a secondary click opens the track menu. The same widget draws the effect-lane
// header (strip, "FX · name" and a hide button) when made for an fx row. Updated in place with
// setTrack() on every document change, so the name field keeps its focus and cursor while typing.
// Main thread only.
#pragma once

#include "model/track.h"
#include "ui/kit/themed.h"

#include <QList>
#include <QWidget>

class QLineEdit;

namespace tx {

class EditorModel;
class IconButton;

class TrackHeader : public QWidget, public Themed {
    Q_OBJECT
public:
    TrackHeader(
        EditorModel& model, const Track& track, bool fxRow, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setTrack(const Track& track);
    const Track& track() const { return track_; }
    bool fxRow() const { return fxRow_; }
    // The buttons' accessible names (help texts) in order, with "*" appended when lit.
    QStringList buttonStates() const;
    QLineEdit* nameField() const { return name_; }
    void pressButton(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildButtons();
    void place();

    EditorModel& model_;
    Track track_;
    bool fxRow_;
    Look look_;
    QLineEdit* name_ = nullptr;
    QList<IconButton*> buttons_;
    QList<bool> lit_;
};

} // namespace tx
