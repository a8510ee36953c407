/*
 * Lays out the media tab as one column and keeps its header, empty-state block and conversion rows
 * in step with the editor model. Both documentChanged and mediaChanged lead to sync(), which the
 * constructor also runs once so that the first view is filled. The header text and the empty state
 * are set on each pass, the conversion rows only when the model's list differs from the copy last
 * shown. The stickers strip and the grid are handed the model themselves, so sync() leaves them
 * alone.
 */
#include "ui/browser/media_bin_view.h"

#include "browser/media_bin.h"
#include "editor/editor_model.h"
#include "ui/browser/conversion_row_view.h"
#include "ui/browser/media_grid.h"
#include "ui/browser/stickers_strip.h"
#include "ui/browser/symbol_view.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tx {

namespace {

// Keeps the empty-state block over the whole grid; the grid below still takes the drops.
class EmptyState : public QWidget {
public:
    EmptyState(const Look& look, QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(Spacing::wide);
        column->addStretch(1);
        column->addWidget(
            new SymbolView(QStringLiteral("tray.and.arrow.down"), look.muted, 30, this), 0, Qt::AlignHCenter);
        auto* text = new QLabel(MediaBin::emptyText, this);
        text->setFont(TFonts::body(13));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, look.soft);
        text->setPalette(pal);
        column->addWidget(text);
        column->addStretch(1);
        // The block sits in no layout, so it follows the parent's size through this filter. The
        // filter sees later resizes only, hence the first geometry is set by hand.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False passes the event on: the grid needs its own resize to fit its columns again.
        return false;
    }
};

} // namespace

MediaBinView::MediaBinView(
    EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , services_(services)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::group);
    auto* headerRow = new QHBoxLayout;
    header_ = new Label2(MediaBin::header(0), look, 9.5, this);
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    import_ = new Key(QStringLiteral("Import"), look, QStringLiteral("plus"), false, false, this);
    // The function is copied into the connection, so a click doesn't depend on the caller's
    // services object. An empty function makes the click do nothing.
    connect(import_, &Key::clicked, this, [choose = services.chooseMedia] {
        if (choose)
            choose();
    });
    headerRow->addWidget(import_);
    column->addLayout(headerRow);
    conversions_ = new QVBoxLayout;
    conversions_->setSpacing(Spacing::group);
    column->addLayout(conversions_);
    stickers_ = new StickersStrip(model, look, services, this);
    column->addWidget(stickers_);
    grid_ = new MediaGrid(model, look, services, this);
    column->addWidget(grid_, 1);
    // A child of the grid and not an item of the column, so it lies over the cards and takes no
    // room of its own.
    empty_ = new EmptyState(look, grid_);
    connect(&model_, &EditorModel::documentChanged, this, &MediaBinView::sync);
    connect(&model_, &EditorModel::mediaChanged, this, &MediaBinView::sync);
    sync();
}

QList<ConversionRowView*> MediaBinView::conversionRows() const
{
    QList<ConversionRowView*> rows;
    for (int i = 0; i < conversions_->count(); ++i)
        if (auto* row = qobject_cast<ConversionRowView*>(conversions_->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

void MediaBinView::sync()
{
    header_->setText(MediaBin::header(model_.project().media.size()));
    empty_->setVisible(MediaBin::showsEmptyState(model_));
    // The rows are made anew when the list changes: there are only as many as files being converted.
    if (model_.conversions() == shownConversions_)
        return;
    shownConversions_ = model_.conversions();
    // takeAt() hands over the layout item but not its widget. Both are deleted, since a row left
    // behind would stay visible as a child of this view.
    while (QLayoutItem* item = conversions_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Conversion& c : model_.conversions())
        conversions_->addWidget(new ConversionRowView(model_, c, look_, services_, this));
}

} // namespace tx
