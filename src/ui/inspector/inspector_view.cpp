/*
 * Swaps the panel's body between a clip's adjustments and the project section as the selection
 * changes. Both model signals lead to follow(), which compares the selection with shown_ and
 * showsProject_ and rebuilds only when they disagree. Those two fields must therefore change
 * together with the widgets they describe.
 */
#include "ui/inspector/inspector_view.h"

#include "editor/editor_model.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/project_section.h"
#include "ui/kit/label2.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr double floatIconSize = 12; // points

// Accepts null, so callers need not know which body is present. The widget leaves its parent at
// once, while its deletion waits for the event loop.
void discard(QWidget* w)
{
    if (!w)
        return;
    // The widget may be the sender of the change that removes it.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

} // namespace

InspectorView::InspectorView(
    EditorModel& model, const Look& look, const InspectorHosts& hosts, QWidget* parent)
    : Panel(look, 10, true, parent)
    , model_(model)
    , look_(look)
    , hosts_(hosts.withDefaults())
    , title_(new Label2(QStringLiteral("Adjustments"), look))
    , float_(new QPushButton(QStringLiteral("Float")))
    , body_(new QVBoxLayout)
{
    QVBoxLayout* column = contentLayout();
    column->setSpacing(Spacing::group);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(Margins::none);
    header->setSpacing(Spacing::row);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // Holds because the initialiser list creates float_ as a QPushButton.
    auto* button = static_cast<QPushButton*>(float_);
    button->setFlat(true);
    button->setFont(TFonts::body(10, QFont::ExtraBold));
    button->setIcon(RowParts::symbol(QStringLiteral("macwindow.on.rectangle"), look.soft, floatIconSize));
    button->setToolTip(floatTooltip);
    button->setCursor(Qt::PointingHandCursor);
    RowParts::setInk(button, look.soft);
    header->addWidget(float_, 0, Qt::AlignVCenter);
    if (hosts_.undockKey) {
        undock_ = hosts_.undockKey(look, this);
        // The hook may be unset or may return null; either way the header goes without the key.
        if (undock_)
            header->addWidget(undock_, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    body_->setContentsMargins(Margins::none);
    body_->setSpacing(Spacing::none);
    column->addLayout(body_, 1);

    connect(float_, &QAbstractButton::clicked, this, [this] {
        if (shown_ && hosts_.openClipPanel)
            hosts_.openClipPanel(*shown_);
    });
    connect(&model_, &EditorModel::selectionChanged, this, &InspectorView::follow);
    connect(&model_, &EditorModel::documentChanged, this, &InspectorView::follow);
    // Fills the body for the current selection, since no signal has arrived yet.
    follow();
}

void InspectorView::follow()
{
    const std::optional<Clip> selected = model_.selectedClip();
    float_->setVisible(selected.has_value() && hosts_.openClipPanel);
    if (selected) {
        // Publishes during a drag end here, leaving the widgets in place. An empty shown_ equals
        // no identifier, so the first selection goes on to build.
        if (shown_ == selected->id)
            return;
        // The scroll area owns the adjustments, so they go with it; adjustments_ is pointed at the
        // new ones below.
        discard(scroll_);
        discard(project_);
        project_ = nullptr;
        showsProject_ = false;
        // takeAt() hands over the layout item, which must be deleted here. This also clears the
        // stretch added after the project section, which would otherwise share the height with the
        // scroll area.
        while (QLayoutItem* item = body_->takeAt(0))
            delete item;
        scroll_ = new QScrollArea;
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->viewport()->setAutoFillBackground(false);
        adjustments_ = new ClipAdjustments(model_, *selected, look_, hosts_);
        scroll_->setWidget(adjustments_);
        // The panel's face shows through the scroll area (setWidget() makes the content opaque).
        adjustments_->setAutoFillBackground(false);
        body_->addWidget(scroll_, 1);
        scroll_->show();
        shown_ = selected->id;
        return;
    }
    if (showsProject_)
        return;
    discard(scroll_);
    scroll_ = nullptr;
    adjustments_ = nullptr;
    // Cleared so that selecting the same clip again builds its adjustments anew.
    shown_.reset();
    while (QLayoutItem* item = body_->takeAt(0))
        delete item;
    project_ = new ProjectSection(model_, look_);
    body_->addWidget(project_);
    project_->show();
    body_->addStretch(1);
    showsProject_ = true;
}

} // namespace tx
