// The Duck Music Under Voices sheet: the music track (the proposed one chosen when it opens) and
// the five ducking settings, starting from their defaults each time; "Duck the Music" (Return)
// starts the command and closes, Cancel (Escape) only closes. Main thread.
#pragma once

#include "tools/voice/ducker.h"
#include "ui/theme/look.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;

namespace tx {

class EditorModel;
class SheetHeader;
class ValueRow;
struct Track;

class DuckingSheet : public QWidget {
    Q_OBJECT
public:
    DuckingSheet(
        EditorModel& model, std::function<void()> close, const Look& look, QWidget* parent = nullptr);

    // The audio tracks holding clips, in track order.
    QList<Track> audioTracks() const;
    Ducker::Settings settings() const;
    std::optional<QUuid> musicTrack() const;

    QComboBox* trackBox() const { return trackBox_; }
    const QList<ValueRow*>& sliders() const { return sliders_; }
    QPushButton* duckButton() const { return duck_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void duck();

    EditorModel& model_;
    std::function<void()> close_;
    QComboBox* trackBox_;
    QList<ValueRow*> sliders_;
    QPushButton* duck_;
    QPushButton* cancel_;
};

} // namespace tx
