/*
 * Collects the choices for a reframe in a form and hands them to one of two commands. The pickers
 * store raw values as item data, and target(), shape() and options() turn these back into types
 * when asked, so the widgets are the sheet's state. Both buttons and the keyboard handler end in
 * run() or runCancel(), which finish by calling the close function. The model is held by reference
 * and must outlive the sheet.
 */
#include "ui/looks/reframe_sheet.h"

#include "editor/editor_model.h"
#include "tools/looks/reframe_commands.h"
#include "ui/kit/key_names.h"
#include "ui/kit/sheet_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tx {

QString ReframeSheet::label(Target target)
{
    switch (target) {
    case Target::newVersion:
        return QStringLiteral("Make a new version of this sequence in a new shape");
    case Target::thisClip:
        return QStringLiteral("Reframe the selected clip");
    case Target::everyClip:
        return QStringLiteral("Reframe every clip in this sequence");
    }
    // Reached only for a number outside the enum. The switch has no default, so a compiler can
    // warn when a new target lacks its text.
    return {};
}

ReframeSheet::ReframeSheet(EditorModel& model, const Look& look, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , close_(std::move(close))
{
    setWindowTitle(QStringLiteral("Auto Reframe"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::sheet);
    column->setSpacing(Spacing::column);

    auto* header = new QHBoxLayout;
    header->setAlignment(Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Spacing::tight);
    auto* title = new QLabel(QStringLiteral("Auto Reframe"));
    title->setFont(TFonts::display(20, QFont::Bold));
    titles->addWidget(title);
    titles->addWidget(
        softNote(QStringLiteral("Tavrix looks through your clips for people and moves a virtual "
                                "camera to keep them in shot when the frame changes shape. It "
                                "holds still when they only move a little."),
            12, look_));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* choices = new QWidget;
    // The fixed height keeps the sheet from changing size when the shape row is hidden.
    choices->setFixedHeight(230);
    auto* form = new QFormLayout(choices);
    target_ = new QComboBox;
    // The enum value travels as item data, so target() does not depend on the order of the
    // entries.
    for (const Target t : {Target::newVersion, Target::thisClip, Target::everyClip})
        target_->addItem(label(t), int(t));
    form->addRow(QStringLiteral("What"), target_);

    shape_ = new QComboBox;
    for (const ReframeShape& s : ReframeShape::allCases()) {
        // The pixel size is worked out from the project's settings once, when the sheet is built.
        const auto [w, h] = s.size(model_.project().settings);
        shape_->addItem(
            QStringLiteral("%1 \u00b7 %2\u00d7%3 \u00b7 %4").arg(s.label()).arg(w).arg(h).arg(s.hint()),
            s.id());
    }
    form->addRow(QStringLiteral("New shape"), shape_);
    shapeRow_ = shape_;

    follow_ = new QComboBox;
    for (const ReframeOptions::Follow& f : ReframeOptions::Follow::allCases())
        follow_->addItem(f.label(), f.id());
    follow_->setCurrentIndex(1); // normal
    form->addRow(QStringLiteral("Camera"), follow_);

    // In percent; the options take the whole percent the read-out shows.
    zoom_
        = new ValueRow(QStringLiteral("Extra zoom"), 100, 100, 150, look_, nullptr, QStringLiteral("%.0f%%"));
    zoom_->setReadoutInk(&Look::text, look_);
    // Added without a form label, since the row brings its own caption; it then spans both
    // columns.
    form->addRow(zoom_);
    column->addWidget(choices);

    // Hiding the row leaves its choice in place, so the shape is still set when the user returns
    // to a new version.
    const auto refresh = [this, form] { form->setRowVisible(shapeRow_, target() == Target::newVersion); };
    connect(target_, &QComboBox::currentIndexChanged, this, refresh);
    // The signal was connected after the picker was filled and reports later changes, so the first
    // state has to be set by hand.
    refresh();

    SheetFooter footer = sheetFooter(this,
        QStringLiteral("Your original sequence isn't changed when you make a new version. Undo (%1) takes "
                       "back a reframe.")
            .arg(KeyNames::text(QKeySequence(Qt::CTRL | Qt::Key_Z))),
        11, QStringLiteral("Reframe"), look_);
    footer.row->setAlignment(Qt::AlignVCenter);
    cancel_ = footer.cancel;
    reframe_ = footer.confirm;
    column->addLayout(footer.row);
    connect(cancel_, &QPushButton::clicked, this, &ReframeSheet::runCancel);
    connect(reframe_, &QPushButton::clicked, this, &ReframeSheet::run);
    new SheetKeys(
        this, [this] { runCancel(); }, [this] { run(); });
}

ReframeSheet::Target ReframeSheet::target() const
{
    // With no current entry the data converts to 0, which is newVersion.
    return Target(target_->currentData().toInt());
}

ReframeShape ReframeSheet::shape() const
{
    // An id that matches no shape falls back to a default-constructed one.
    return ReframeShape::fromRawValue(shape_->currentData().toString()).value_or(ReframeShape {});
}

ReframeOptions ReframeSheet::options() const
{
    ReframeOptions o;
    // The whole percent the read-out shows (a half rounds away from zero there too).
    o.zoom = std::round(zoom_->value()) / 100.0;
    // An unknown id keeps the follow setting that a fresh ReframeOptions starts with.
    o.follow = ReframeOptions::Follow::fromRawValue(follow_->currentData().toString()).value_or(o.follow);
    return o;
}

QString ReframeSheet::zoomText() const
{
    // Goes through options() to show the zoom that a run would use: 114.6 on the slider becomes
    // 1.15, shown as 115%. Rounding again matters because 1.15 × 100 falls just under 115 in
    // floating point.
    return QStringLiteral("%1%").arg(std::lround(options().zoom * 100));
}

// Works on a local copy of the close function, since destroying the sheet also destroys close_
// while the call is still running. The commands' results are dropped, so the sheet closes whatever
// they return.
void ReframeSheet::run()
{
    // The close runs last: it may destroy this sheet.
    const auto close = close_;
    switch (target()) {
    // The chosen shape counts for this target alone; the other two pass no shape.
    case Target::newVersion:
        (void)makeShapeVersion(shape(), model_, options());
        break;
    // The same command serves both clip targets; its flag is false for the selected clip and true
    // for every clip.
    case Target::thisClip:
        (void)autoReframe(model_, false, options());
        break;
    case Target::everyClip:
        (void)autoReframe(model_, true, options());
        break;
    }
    // Calling an empty std::function would throw, so a sheet without a close function just stays
    // open.
    if (close)
        close();
}

void ReframeSheet::runCancel()
{
    // Copied for the same reason as in run(): the call may destroy the member.
    const auto close = close_;
    if (close)
        close();
}

} // namespace tx
