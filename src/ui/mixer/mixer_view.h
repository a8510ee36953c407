// The content of the mixer window: the header ("Mixer · N channels", Separate Video Sound,
// Normalize All) and a horizontally scrolling row of one channel strip per channel followed by the
// master strip. It follows the model: an edit anywhere shows at once, strips are kept (and only
// refreshed) while the channel list is the same, so a fader drag survives the project changes it
// makes. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;

namespace tx {

class ChannelStrip;
class EditorModel;
class Label2;
class MasterStrip;

class MixerView : public QWidget, public Themed {
    Q_OBJECT
public:
    MixerView(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh();

    static int channelCount(const EditorModel& model);
    static QString headerText(int channels);

    Label2* header() const { return header_; }
    QList<ChannelStrip*> strips() const { return strips_; }
    MasterStrip* master() const { return master_; }
    QPushButton* separateButton() const { return separate_; }
    QToolButton* normalizeButton() const { return normalize_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    Look look_;
    Label2* header_;
    QPushButton* separate_;
    QToolButton* normalize_;
    QHBoxLayout* row_;
    QList<ChannelStrip*> strips_;
    MasterStrip* master_ = nullptr;
};

// The header buttons both mixers share: Separate Video Sound and the Normalize All menu.
QPushButton* makeSeparateButton(EditorModel& model, const Look& look);
QToolButton* makeNormalizeAllButton(EditorModel& model, const Look& look);

} // namespace tx
