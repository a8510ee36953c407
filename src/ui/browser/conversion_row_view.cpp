/*
 * Builds one row from a conversion as it stands at construction. The presence of an error decides
 * between two layouts: a warning symbol, the message and a dismiss button, or a progress symbol, a
 * bar and a status line. The row keeps the conversion's id and copies of the render callbacks,
 * which menu() consults each time a context menu is asked for. Nothing here updates the bar or the
 * text later, so showing new progress takes a new row.
 */
#include "ui/browser/conversion_row_view.h"

#include "browser/conversion_rows.h"
#include "editor/editor_document.h"
#include "ui/browser/symbol_view.h"
#include "ui/kit/icon_painter.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

namespace tx {

namespace {

// The colour goes into the label's own palette, so it overrides the one inherited from the parent.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

} // namespace

ConversionRowView::ConversionRowView(EditorDocument& model, const Conversion& c, const Look& look,
    const BrowserServices& services, QWidget* parent)
    : QWidget(parent)
    , id_(c.id)
    , failed_(c.error.has_value())
    , look_(look)
    , isRender_(services.isRender)
    , stopRender_(services.stopRender)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::card);
    row->setSpacing(Spacing::group);
    symbol_ = c.error
        ? new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Look::c(0xFF5A5A), 16, this)
        : new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"), look.accent, 16, this);
    row->addWidget(symbol_);
    auto* column = new QVBoxLayout;
    column->setSpacing(Spacing::snug);
    QLabel* name = label(ConversionRows::fileName(c), TFonts::body(11, QFont::Bold), look.text, this);
    column->addWidget(name);
    if (c.error) {
        status_ = label(*c.error, TFonts::body(10), Look::c(0xFF8A8A), this);
        status_->setWordWrap(true);
        // At most three lines.
        status_->setMaximumHeight(int(std::ceil(QFontMetricsF(status_->font()).lineSpacing() * 3)));
        column->addWidget(status_);
    } else {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 1000);
        // Progress is a fraction shown in thousandths: 0.534 becomes 534, and a value above 1
        // stays at 1000.
        bar->setValue(int(std::clamp(c.progress, 0.0, 1.0) * 1000));
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Highlight, look.accent);
        bar->setPalette(pal);
        column->addWidget(bar);
        status_ = label(ConversionRows::status(c.progress), TFonts::body(9.5), look.muted, this);
        column->addWidget(status_);
    }
    row->addLayout(column, 1);
    if (c.error) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolTip(ConversionRows::dismissTip);
        QPixmap icon(32, 32);
        // A new pixmap's contents are undefined, so it is cleared before the symbol is painted on
        // it.
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        IconPainter::paint(p, QRectF(0, 0, 32, 32), QStringLiteral("xmark.circle.fill"), look.muted);
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        button->setIcon(QIcon(icon));
        // The click comes after the constructor has returned, so the handler holds a guarded
        // pointer to the document and its own copy of the id instead of the references passed in.
        // If the document is gone, the click does nothing.
        QPointer<EditorDocument> m(&model);
        connect(button, &QToolButton::clicked, this, [m, id = c.id] {
            if (m)
                ConversionRows::dismiss(*m, id);
        });
        dismiss_ = button;
        row->addWidget(button);
    }
}

QMenu* ConversionRowView::menu(QWidget* parent)
{
    // Asked when the menu opens: a render that has ended meanwhile offers nothing to stop.
    if (failed_ || !isRender_ || !stopRender_ || !isRender_(id_))
        return nullptr;
    auto* menu = new QMenu(parent);
    // The action carries copies of the callback and the id, so it does not need the row; the
    // caller may give the menu a parent that outlives it.
    menu->addAction(ConversionRows::stopTitle, [stop = stopRender_, id = id_] { stop(id); });
    return menu;
}

void ConversionRowView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* m = menu(this);
    if (!m)
        return;
    // popup() returns at once, so the menu has to free itself when it closes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(event->globalPos());
}

QString ConversionRowView::statusText() const
{
    return status_->text();
}

void ConversionRowView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = look_.well;
    // The well colour at 80% opacity lets a little of the background through.
    fill.setAlphaF(0.8f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace tx
