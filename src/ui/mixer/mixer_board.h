// What the mixer window's content and the docked mixer share: the header's title ("Mixer · N
// channels") and its Separate Video Sound and Normalize All buttons, and the row of one strip per
// mixer channel followed by the master strip, kept in step with the model's channels. Each mixer
// lays these out, sizes and paints them its own way. Main thread only.
#pragma once

#include "model/project.h"
#include "ui/kit/label2.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/strip_parts.h"

#include <QHBoxLayout>
#include <QList>
#include <QString>

class QPushButton;
class QToolButton;

namespace tx {

class EditorModel;

// The header buttons both mixers share: Separate Video Sound and the Normalize All menu.
QPushButton* makeSeparateButton(EditorModel& model, const Look& look);
QToolButton* makeNormalizeAllButton(EditorModel& model, const Look& look);

template <typename Strip, typename Master> class MixerBoard {
public:
    static int channelCount(const Project& project) { return int(MixerRules::channels(project).size()); }
    static QString headerText(int channels)
    {
        return QStringLiteral("Mixer · ") + QString::number(channels) + QStringLiteral(" channels");
    }

    Label2* header() const { return header_; }
    QPushButton* separateButton() const { return separate_; }
    QToolButton* normalizeButton() const { return normalize_; }
    QList<Strip*> strips() const { return strips_; }
    Master* master() const { return master_; }

protected:
    // Puts the title and the stretch after it in `header`, and makes the two buttons for the
    // caller to place.
    void makeHeader(QHBoxLayout* header, EditorModel& model, const Look& look)
    {
        header_ = new Label2({}, look);
        header->addWidget(header_);
        header->addStretch(1);
        separate_ = makeSeparateButton(model, look);
        normalize_ = makeNormalizeAllButton(model, look);
    }

    // Shows the channel count and keeps one strip per channel, made with `make(track)`, then
    // refreshes the master strip.
    template <typename Make> void followChannels(const Project& project, Make make)
    {
        const QList<Track> channels = MixerRules::channels(project);
        header_->setText(headerText(int(channels.size())));
        StripParts::followChannels(strips_, channels, row_, make);
        master_->refresh();
    }

    Label2* header_ = nullptr;
    QPushButton* separate_ = nullptr;
    QToolButton* normalize_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QList<Strip*> strips_;
    Master* master_ = nullptr;
};

} // namespace tx
