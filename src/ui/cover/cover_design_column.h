// The right-hand column of the cover maker sheet, 300 wide: the template chips and a form that
// edits every field of the model's design (words, picture treatment, frame and sticker). Every
// edit assigns a copy of the design with that one field changed; the model re-renders the preview.
// The column keeps no state of its own: sync() shows the model's values. Main thread only.
#pragma once

#include "ui/inspector/color_well.h"
#include "ui/theme/look.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tx {

class CoverMakerModel;
class ValueRow;
struct CoverDesign;

class CoverDesignColumn : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::function<QStringList()> stickers; // paths of the stickers folder's files
        ColorWell::Chooser chooseColor;
        // The open panel for a sticker file; none when cancelled.
        std::function<std::optional<QUrl>(const QString& message)> chooseSticker;
    };

    static constexpr int leastWidth = 300; // points; wider when a row needs it

    CoverDesignColumn(CoverMakerModel& cm, const Look& look, Services services, QWidget* parent = nullptr);

    // Shows the model's design and template; fields being typed in keep their text.
    void sync();
    // The sticker picker's entries: "None", the usable stickers and the design's own file when
    // it is not among them, as (caption, file).
    QList<std::pair<QString, std::optional<QUrl>>> stickerEntries() const;

private:
    // The column's parts, top to bottom.
    QGridLayout* templateChips();
    QGroupBox* wordsGroup();
    QGroupBox* pictureGroup();
    QGroupBox* extrasGroup();
    void edit(const std::function<void(CoverDesign&)>& change);
    // A value row over low … high that assigns the design with `set` applied on every change.
    ValueRow* row(const QString& caption, double low, double high, const QString& format,
        const std::function<void(CoverDesign&, double)>& set);

    CoverMakerModel& cm_;
    Look look_;
    Services services_;
    QList<QPushButton*> chips_;
    QPlainTextEdit* title_ = nullptr;
    QLineEdit* subtitle_ = nullptr;
    QComboBox* style_ = nullptr;
    QList<QPushButton*> placement_;
    ValueRow* size_ = nullptr;
    QCheckBox* caps_ = nullptr;
    ColorWell* titleColor_ = nullptr;
    ColorWell* accent_ = nullptr;
    ValueRow* darken_ = nullptr;
    ValueRow* shade_ = nullptr;
    ValueRow* vignette_ = nullptr;
    ValueRow* pop_ = nullptr;
    ValueRow* frame_ = nullptr;
    QWidget* frameColorRow_ = nullptr;
    ColorWell* frameColor_ = nullptr;
    QComboBox* sticker_ = nullptr;
    QWidget* cornerRow_ = nullptr;
    QComboBox* corner_ = nullptr;
    QWidget* stickerSizeRow_ = nullptr;
    ValueRow* stickerSize_ = nullptr;
    QList<std::pair<QString, std::optional<QUrl>>> entries_;
    QStringList stickerFiles_;
};

} // namespace tx
