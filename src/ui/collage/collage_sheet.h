// The collage sheet: pick a layout from the gallery, see it drawn live with the clips it would
// use, adjust the style and make the collage. The chosen layout is remembered at once under
// "tx.collageLayout"; the style starts from the remembered one each time the sheet is made and is
// handed to the collage operation only by "Make Collage", which changes the project as one undo
// step. The sheet follows the editor model (playhead, selection, project, thumbnails) while open.
// Main thread.
#pragma once

#include "tools/collage/collage_engine.h"
#include "ui/collage/collage_preview.h"
#include "ui/inspector/color_well.h"
#include "ui/theme/custom_theme.h"
#include "ui/theme/look.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tx {

class CollageCard;
class CollageStyleForm;
class Defaults;
class EditorModel;

class CollageSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString layoutKey = QStringLiteral("tx.collageLayout");
    static inline const QString defaultLayout = QStringLiteral("grid4");
    static inline const QString title = QStringLiteral("Collage & Split Screen");
    static inline const QString intro = QStringLiteral(
        "Show several clips or photos at once. Put them on stacked video tracks under the playhead, or "
        "select the "
        "first of a row of photos. Each one is fitted into its box; nudge it afterwards with Transform.");
    static inline const QString noPlan
        = QStringLiteral("No clips found yet. Stack clips on different video tracks and put the playhead "
                         "over them, or select the "
                         "first of a row of photos.");
    static constexpr QSize fixedSize {900, 660};
    static constexpr int galleryWidth = 400;

    struct Setup {
        EditorModel* model = nullptr;
        std::function<void()> close;
        CollagePreview::Thumbs thumbs; // thumbnails already made; never starts work
        ColorWell::Chooser chooseColor; // a colour without opacity
        Defaults* defaults = nullptr; // null: the standard store
        QList<CustomTheme> themes; // the user's themes, one of which the chosen look may be
    };

    explicit CollageSheet(Setup setup, QWidget* parent = nullptr);

    // Derived on every refresh from the remembered layout id and the style being edited.
    CollageLayout layout() const;
    SizeD frameSize() const;
    std::optional<CollageEngine::Plan> plan() const;
    double maxGap() const;
    const CollageStyle& style() const { return style_; }
    QString layoutID() const;

    const QList<CollageCard*>& cards() const { return cards_; }
    CollagePreview* preview() const { return preview_; }
    CollageStyleForm* form() const { return form_; }
    QLabel* summary() const { return summary_; }
    QLabel* summaryIcon() const { return icon_; }
    QPushButton* makeButton() const { return make_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Picks a layout as a card click does.
    void pick(const QString& id);
    // "Make Collage": the collage with the remembered layout and this style, then close.
    void makeCollage();
    void cancel();

protected:
    // A dismissal by the window system counts as Cancel, so the presenter's flag clears too.
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    Defaults& defaults() const;

    Setup setup_;
    Look look_;
    CollageStyle style_;
    QList<CollageCard*> cards_;
    CollagePreview* preview_ = nullptr;
    CollageStyleForm* form_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* make_ = nullptr;
    bool closing_ = false;
};

} // namespace tx
