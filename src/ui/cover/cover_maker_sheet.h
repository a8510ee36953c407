// The cover maker's whole interface, shown as a sheet over the main window: a header, the pick
// column (scope, scan, candidate grid, playhead frame, own photo), the preview column (size choice
// and the rendered preview), the design column and the footer (status, PNG or JPG, Close, Save This
// Size…, Export All Sizes…). It owns one CoverMakerModel for its lifetime, starts it when first
// shown and stops it when it goes away; every control reads or writes the model or calls one of
// its operations. Texts that show a file, a folder or a title are plain text. It opens at 1140 by
// 740 points where its screen holds that with the window manager's frame, else at the most the
// screen holds: the heading and the footer's keys stay in view and the three columns scroll when
// they no longer fit between them. Main thread only.
#pragma once

#include "tools/cover/cover_maker_model.h"
#include "ui/cover/cover_design_column.h"
#include "ui/theme/look.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tx {

class CandidateTile;
class CoverPreviewWell;
class EditorDocument;
class PlayheadClock;

class CoverMakerSheet : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CoverMakerServices model;
        CoverDesignColumn::Services design;
    };

    // playhead: the model's clock, whose frame "Use the Frame at the Playhead" takes.
    CoverMakerSheet(EditorDocument& model, const PlayheadClock& playhead, Services services,
        std::function<void()> close, const Look& look, QWidget* parent = nullptr);
    ~CoverMakerSheet() override;

    static constexpr QSize preferredSize {1140, 740}; // points

    // The content rectangle the sheet takes over `owner` (the main window's content rectangle) on a
    // screen whose available area is `available`, with `decoration` the window manager's frame:
    // centred over its owner at the preferred size, cut to what the area holds with the frame and
    // moved inside it. An empty area leaves the preferred size centred over the owner.
    static QRect frameFor(const QRect& owner, const QRect& available, const QMargins& decoration);
    // Takes the frame frameFor() gives over its owner's window (none: where it is).
    void fitTo(const QRect& available, const QMargins& decoration);
    QSize sizeHint() const override { return preferredSize; }

    CoverMakerModel& coverModel() { return *cm_; }
    // The candidate tiles in grid order.
    QList<CandidateTile*> tiles() const { return tiles_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The sheet's parts: the heading, the picture and preview columns and the footer.
    QHBoxLayout* header();
    QWidget* columns(CoverDesignColumn::Services design);
    QWidget* pickColumn();
    QWidget* previewColumn();
    QHBoxLayout* footer();
    void sync();
    void rebuildTiles();
    void closeSheet();

    EditorDocument& model_;
    const PlayheadClock& playhead_;
    std::function<void()> close_;
    Look look_;
    CoverMakerModel* cm_ = nullptr;
    bool started_ = false;
    bool stopped_ = false;

    QList<QPushButton*> scope_;
    QPushButton* scan_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QList<CandidateTile*> tiles_;
    QList<QUuid> shownCandidates_;
    QComboBox* size_ = nullptr;
    CoverPreviewWell* well_ = nullptr;
    CoverDesignColumn* design_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QLabel* note_ = nullptr;
    QList<QPushButton*> format_;
    QPushButton* saveOne_ = nullptr;
    QPushButton* exportAll_ = nullptr;
};

// One candidate in the grid: its small picture and a caption of its notes, or its time at 30 fps.
class CandidateTile : public QWidget {
    Q_OBJECT
public:
    CandidateTile(const CoverCandidate& candidate, const Look& look, QWidget* parent = nullptr);
    const CoverCandidate& candidate() const { return candidate_; }
    QString caption() const;
    void setChosen(bool chosen);
    bool chosen() const { return chosen_; }
    QSize sizeHint() const override;

signals:
    void picked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CoverCandidate candidate_;
    Look look_;
    bool chosen_ = false;
};

// The preview well: the rendered cover fitted to the aspect of the size in use, or a waiting
// note while there is none yet.
class CoverPreviewWell : public QWidget {
    Q_OBJECT
public:
    explicit CoverPreviewWell(QWidget* parent = nullptr);
    void setPicture(const QImage& image, QSize aspect);
    // Where the picture is drawn in the well.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QSize aspect_ {16, 9};
};

} // namespace tx
