// The pieces the mixer window's strips and the docked mixer's mini strips share: a track's pan
// knob, fader and mute and solo keys, each writing through one editor-model call (a drag merges
// into one undo step); the master fader; the level meters fed from the meter store; the fader and
// meter row; the colour bar; the rounded panel behind a strip; and keeping a row of strips in step
// with the channel list. Sizes and captions stay with each strip. Main thread only.
#pragma once

#include "model/track.h"

#include <QBoxLayout>
#include <QColor>
#include <QList>
#include <QSize>

class QScrollArea;
class QWidget;

namespace tx {

class EditorDocument;
class Knob;
class LevelMeter;
class ToggleKey;
class VerticalFader;
struct Look;

namespace StripParts {

Knob* panKnob(EditorDocument& model, const Track& track, const Look& look);
VerticalFader* trackFader(EditorDocument& model, const Track& track, const Look& look, int height);
// The master fader: absent master volume = 1.
VerticalFader* masterFader(EditorDocument& model, const Look& look, int height);
ToggleKey* muteKey(EditorDocument& model, const QUuid& track, QSize size, double fontSize, const Look& look);
ToggleKey* soloKey(EditorDocument& model, const QUuid& track, QSize size, double fontSize, const Look& look);
LevelMeter* trackMeter(const QUuid& track, const Look& look, int height);
LevelMeter* masterMeter(const Look& look, int height);

// A click on the level read-out under a fader opens a field for a level typed in decibels ("-6",
// "-6 dB"), as a double-click on the read-out or Return on the fader does; −80 dB and below is 0.
void typedLevel(VerticalFader* fader, QWidget* readout);

// The fader and its meter side by side, centred.
QHBoxLayout* faderRow(VerticalFader* fader, LevelMeter* meter, int spacing);

// A thin bar filled with one colour, as under a strip's name.
QWidget* colourBar(QSize size);
void setBarColour(QWidget* bar, const QColor& colour);

// A frameless scroll area that draws no background of its own, around a row that holds strips from
// the left, top-aligned; the row's bottom margin and spacing are the caller's.
struct StripRow {
    QScrollArea* scroll;
    QHBoxLayout* row;
};
StripRow stripRow(int bottomMargin, int spacing);

// Shows the track's pan, volume, mute and solo on its controls.
void showTrack(const Track& track, Knob* pan, VerticalFader* fader, ToggleKey* mute, ToggleKey* solo);

// Paints the widget's rounded panel: `fill` inside a one-point `outline`, corners `radius`.
void paintPanel(QWidget* widget, double radius, const QColor& fill, const QColor& outline);
QColor withAlpha(QColor colour, double alpha);

// Keeps `strips`, one per channel in order before anything else in `row`: refreshed in place while
// the channel list is the same (so a fader drag survives the project changes it makes), else all
// rebuilt with `make(track)`.
template <typename Strip, typename Make>
void followChannels(QList<Strip*>& strips, const QList<Track>& channels, QBoxLayout* row, Make make)
{
    bool same = channels.size() == strips.size();
    for (int i = 0; same && i < channels.size(); ++i)
        same = strips[i]->trackID() == channels[i].id;
    if (same) {
        for (int i = 0; i < channels.size(); ++i)
            strips[i]->refresh(channels[i]);
        return;
    }
    for (Strip* s : std::as_const(strips))
        delete s;
    strips.clear();
    int at = 0;
    for (const Track& track : channels) {
        Strip* strip = make(track);
        row->insertWidget(at++, strip, 0, Qt::AlignTop);
        strips.append(strip);
    }
}

} // namespace StripParts
} // namespace tx
