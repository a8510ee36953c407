// The header column: one TrackHeader per track row and per visible effect lane, placed on the
// shared rows, and the new-track header with its "Video" and "Audio" buttons below the last track.
// Headers are kept by track id (and row kind) and updated in place; only headers of tracks that
// went away are deleted. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/timeline/timeline_rows.h"

#include <QHash>
#include <QWidget>

class QPushButton;

namespace tx {

class EditorModel;
class TrackHeader;

class TrackHeaderColumn : public QWidget, public Themed {
    Q_OBJECT
public:
    TrackHeaderColumn(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setRows(const QList<TimelineRow>& rows);
    // The header of a track's row (fx false) or of its effect lane (fx true), else null.
    TrackHeader* header(const QUuid& trackID, bool fx) const;
    QPushButton* addVideoButton() const { return addVideo_; }
    QPushButton* addAudioButton() const { return addAudio_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    Look look_;
    QHash<QPair<QUuid, bool>, TrackHeader*> headers_;
    QPushButton* addVideo_;
    QPushButton* addAudio_;
    double newTrackY_ = 0;
};

} // namespace tx
