// Every adjustment section that applies to one clip, chosen from the clip's kind and the kind of
// its track and sorted into three groups: the clip's own (clip, title or colour, transform,
// picture, speed), its compositing (composite, incoming transition, on video tracks only) and its
// processing (effects on video tracks, audio). The groups sit in three columns of 330 points when
// 1,010 points fit, two when 670 do, else in one column as wide as the host. The content of both
// the inspector and the floating clip panel, inside a vertical scroll area.
//
// It follows the model: on every publish it reads its clip again and hands it to the sections in
// place; the set of sections is rebuilt only when it changes (another kind of track, an incoming
// transition added or removed), keeping the sections that stay. A clip the project no longer
// holds keeps the copy last seen and counts as lying on a video track. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/kit/themed.h"
#include "ui/theme/spacing.h"

#include <QList>
#include <QMap>
#include <QWidget>
#include <array>

class QHBoxLayout;
class QVBoxLayout;

namespace tx {

class ClipAdjustments : public QWidget, public Themed {
    Q_OBJECT
public:
    enum class Section {
        clip,
        title,
        color,
        transform,
        overlay,
        speed,
        composite,
        transition,
        effects,
        audio
    };
    using Groups = std::array<QList<Section>, 3>;
    enum class Arrangement { threeColumns, twoColumns, oneColumn };

    static constexpr int columnWidth = 330; // points
    static constexpr int spacing = Spacing::wide; // between columns and between sections
    static constexpr int threeColumnsWidth = 3 * columnWidth + 2 * spacing; // 1,010
    static constexpr int twoColumnsWidth = 2 * columnWidth + spacing; // 670

    ClipAdjustments(EditorModel& model, const Clip& clip, const Look& look, const InspectorHosts& hosts,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const Clip& clip() const { return clip_; }
    const Groups& groups() const { return groups_; }
    Arrangement arrangement() const { return arrangement_; }
    // The widget of a shown section; null when the section is not shown (or its host made none).
    QWidget* section(Section section) const { return widgets_.value(section, nullptr); }
    // The column widgets, left to right; a column the arrangement does not use is hidden.
    QWidget* column(int index) const { return columns_[std::size_t(index)]; }

    // Reads the clip from the model again and shows it.
    void refresh();

    // Which sections a clip gets, by its kind and whether it lies on a video track.
    static Groups sections(const Clip& clip, bool onVideoTrack);
    // True when the clip's track is a video track, and when the project does not hold the clip.
    static bool onVideoTrack(const EditorModel& model, const QUuid& clipID);
    static Arrangement arrangementFor(double width);
    static QString name(Section section);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* make(Section section);
    void rebuild(const Groups& next);
    void place();

    EditorModel& model_;
    Clip clip_;
    Look look_;
    InspectorHosts hosts_;
    Groups groups_;
    Arrangement arrangement_ = Arrangement::oneColumn;
    QMap<Section, QWidget*> widgets_;
    std::array<QWidget*, 3> columns_ {};
    std::array<QVBoxLayout*, 3> stacks_ {};
    QHBoxLayout* row_ = nullptr;
};

} // namespace tx
