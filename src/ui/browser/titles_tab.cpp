/*
 * Builds a scrolling column of title buttons and colour swatches once, in the constructor, from
 * TitleTemplate::all() and TitleSolids::all(). The two button classes here paint themselves
 * completely and know nothing of the editor; the tab connects their clicks. A click calls addTitle
 * or addSolid on the model and passes the result to showRefusal. The buttons are also kept in
 * titles_ and swatches_, in the order of those two lists, while the content widget owns them.
 */
#include "ui/browser/titles_tab.h"
#include "editor/refusal.h"

#include "browser/title_solids.h"
#include "editor/editor_model.h"
#include "editor/title_template.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace tx {

namespace {

// A template's button: symbol, name, a plus at the end, on a rounded well.
class TitleButton : public QAbstractButton {
public:
    TitleButton(const QString& name, const Look& look, QWidget* parent)
        : QAbstractButton(parent)
        , look_(look)
    {
        setText(name);
        setFont(TFonts::body(13, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The width adds a 22 symbol, a gap of 8, the text, a gap of 8, a 16 plus and 10 of
        // padding on each side. A text 100 wide gives 174. These numbers must match paintEvent,
        // which lays out the same parts.
        return {22 + 8 + fm.horizontalAdvance(text()) + 8 + 16 + 20, fm.height() + 20};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = look_.well;
        fill.setAlphaF(0.8f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        const QRectF inner = QRectF(rect()).adjusted(10, 10, -10, -10);
        IconPainter::paint(p, QRectF(inner.left(), inner.top(), 22, inner.height()),
            QStringLiteral("textformat"), look_.text);
        p.setFont(font());
        p.setPen(look_.text);
        // The left 30 is the symbol and its gap, the right 24 the plus and its gap. At the hinted
        // width of 174 the inner rectangle is 154 wide, which leaves exactly 100 for the text.
        p.drawText(inner.adjusted(30, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        IconPainter::paint(p, QRectF(inner.right() - 16, inner.top(), 16, inner.height()),
            QStringLiteral("plus.circle"), look_.text);
    }

private:
    Look look_;
};

// A solid's swatch: its colour, outlined in white at 0.3.
class Swatch : public QAbstractButton {
public:
    Swatch(const TitleSolids::Solid& solid, QWidget* parent)
        : QAbstractButton(parent)
        , color_(QColor::fromRgbF(float(solid.color.r), float(solid.color.g), float(solid.color.b), 1))
    {
        // The name is not drawn, as paintEvent shows the colour alone, but accessibility tools can
        // still read it from the button.
        setText(solid.name);
        setToolTip(TitleSolids::tooltip(solid));
        setFixedSize(40, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color_);
        p.setPen(QPen(QColor(255, 255, 255, int(0.3 * 255)), 1));
        // A pen 1 wide is centred on the path, so the half-pixel inset keeps the whole outline
        // inside the widget: 40 by 30 draws a 39 by 29 rectangle.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

private:
    QColor color_;
};

} // namespace

TitlesTab::TitlesTab(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margins::none);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // See-through without a style sheet: a style sheet would cut its children off the panel's
    // palette and leave them Qt's dark default text.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::group);
    column->addWidget(new Label2(QStringLiteral("Titles"), look, 9.5, content));
    auto* intro = new QLabel(TitleSolids::intro, content);
    intro->setFont(TFonts::body(11.5));
    intro->setWordWrap(true);
    QPalette pal = intro->palette();
    pal.setColor(QPalette::WindowText, look.soft);
    intro->setPalette(pal);
    column->addWidget(intro);
    // The connections end with the tab, but the model could be deleted first; the guarded pointer
    // then turns null and a click does nothing.
    QPointer<EditorModel> guard(&model);
    for (const TitleTemplate& t : TitleTemplate::all()) {
        auto* button = new TitleButton(t.name(), look, content);
        // The template is captured by value because the loop's reference is gone by the time of a
        // click; the solids below do the same.
        connect(button, &QAbstractButton::clicked, this, [guard, t] {
            if (guard)
                showRefusal(*guard, guard->addTitle(t));
        });
        titles_.append(button);
        column->addWidget(button);
    }
    column->addSpacing(8);
    column->addWidget(new Label2(QStringLiteral("Color solids"), look, 9.5, content));
    auto* swatchRow = new QHBoxLayout;
    for (const TitleSolids::Solid& solid : TitleSolids::all()) {
        auto* swatch = new Swatch(solid, content);
        connect(swatch, &QAbstractButton::clicked, this, [guard, solid] {
            if (guard)
                showRefusal(*guard, guard->addSolid(solid.color, TitleSolids::clipName(solid)));
        });
        swatches_.append(swatch);
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    column->addLayout(swatchRow);
    column->addStretch(1);
    // Set only after the content has its layout, as QScrollArea requires. The scroll area takes
    // ownership.
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

} // namespace tx
