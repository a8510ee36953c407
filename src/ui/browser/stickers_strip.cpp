/*
 * Shows a header that folds a list of sticker files in and out. A click on the header toggles the
 * StickerList and then calls rebuild(), which throws the old body away and, if the list is now
 * open, builds a new one from its rows. The body therefore exists only while the strip is open,
 * and pointers to its widgets do not survive a toggle. "Use" hands the file to the media bin's
 * import, and the last button passes the folder to the openFolder service.
 */
#include "ui/browser/stickers_strip.h"

#include "browser/media_bin.h"
#include "media/stickers.h"
#include "ui/browser/symbol_view.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tx {

namespace {

QPushButton* flatButton(const QString& text, const QFont& font, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setFont(font);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

StickersStrip::StickersStrip(
    EditorModel& model, const Look& look, const BrowserServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , services_(services)
    , list_([services] {
        // The services are captured by copy, because the constructor's reference may be gone when
        // the list calls this. The folder is asked for on each call, with Stickers::folder() used
        // when no service supplies one.
        return Stickers::all(services.stickersFolder ? services.stickersFolder() : Stickers::folder());
    })
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(Margins::strip);
    column_->setSpacing(Spacing::tight);
    auto* header = new QPushButton(this);
    header->setFlat(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(Margins::none);
    row->setSpacing(Spacing::tight);
    chevron_ = new SymbolView(QStringLiteral("chevron.right"), look.soft, 9, header);
    auto* title = new Label2(StickerList::title, look, 9.5, header);
    for (QWidget* w : {static_cast<QWidget*>(chevron_), static_cast<QWidget*>(title)}) {
        // Clicks on the chevron or title fall through to the button beneath; without this they
        // would land on the child widgets.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(w);
    }
    row->addStretch(1);
    // QPushButton takes its size hint from its own text and icon, not from a layout inside it, so
    // the title's height has to be set here.
    header->setMinimumHeight(title->sizeHint().height() + 4);
    connect(header, &QPushButton::clicked, this, [this] {
        list_.toggle();
        rebuild();
    });
    header_ = header;
    column_->addWidget(header);
}

void StickersStrip::rebuild()
{
    // Deleting at once is possible because the call comes from the header, which lies outside the
    // body. It also removes the body from column_, and does nothing when body_ is null.
    delete body_;
    body_ = nullptr;
    chevron_->setSymbol(
        list_.open() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), look_.soft);
    if (!list_.open())
        return;
    body_ = new QWidget(this);
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(Margins::none);
    rows->setSpacing(Spacing::tight);
    auto colored = [](QLabel* l, const QColor& c) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, c);
        l->setPalette(pal);
        return l;
    };
    if (list_.rows().isEmpty()) {
        QLabel* hint = colored(new QLabel(StickerList::hint, body_), look_.muted);
        hint->setFont(TFonts::body(10.5));
        hint->setWordWrap(true);
        rows->addWidget(hint);
    }
    for (const StickerList::Row& sticker : list_.rows()) {
        auto* line = new QWidget(body_);
        line->setObjectName(sticker.path);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(Margins::none);
        h->addWidget(new SymbolView(sticker.symbol, look_.accent2, 14, line));
        QLabel* name = colored(new QLabel(sticker.name, line), look_.text);
        name->setFont(TFonts::body(11));
        h->addWidget(name);
        h->addStretch(1);
        QPushButton* use = flatButton(QStringLiteral("Use"), TFonts::body(10.5, QFont::Bold), line);
        // The path is copied, since `sticker` refers to a row owned by the list and the button
        // outlives this loop.
        connect(use, &QPushButton::clicked, this, [this, path = sticker.path] {
            MediaBin::importFiles(model_, {QUrl::fromLocalFile(path)}, true);
        });
        h->addWidget(use);
        rows->addWidget(line);
    }
    QPushButton* show = flatButton(StickerList::showFolder, TFonts::body(10.5), body_);
    connect(show, &QPushButton::clicked, this, [this] {
        if (services_.openFolder)
            services_.openFolder(services_.stickersFolder ? services_.stickersFolder() : Stickers::folder());
    });
    rows->addWidget(show, 0, Qt::AlignLeft);
    column_->addWidget(body_);
}

void StickersStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = look_.well;
    fill.setAlphaF(0.6f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace tx
