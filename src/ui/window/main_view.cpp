/*
 * Builds the main window's content and keeps it in step with the settings, the workspace and the
 * model through their signals. build() replaces the children, then syncMode() and syncCredits()
 * bring the new ones in line with the current state, so a rebuild loses neither the mode nor the
 * credits. Whether a settings change needs a rebuild is decided by comparing identity() with the
 * one noted at the last build.
 */
#include "ui/window/main_view.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "ui/kit/themed.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/window/compact_layout.h"
#include "ui/window/credits_overlay.h"
#include "ui/window/notifications.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tx {

// hub_ and settings_ read setup_, not the parameter, which has been moved from by then; this
// relies on setup_ being declared before them.
MainView::MainView(EditorModel& model, Workspace& workspace, Setup setup, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , setup_(std::move(setup))
    , hub_(setup_.hub ? *setup_.hub : Notifications::shared())
    , workspace_(workspace)
    , settings_(setup_.settings ? *setup_.settings : SettingsHub::shared())
{
    // Has to be in place before build(), which fetches it through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::panel);
    column->setSpacing(Spacing::group);
    setMinimumSize(minimumFrame(workspace_.isStudio()));
    build();

    // The rebuild is tested first because new children are made with the current look anyway; only
    // children that are kept need it applied to them.
    connect(&settings_, &SettingsHub::changed, this, [this](const QString& key) {
        if (identity() != builtIdentity_)
            build();
        else if (key == SettingsHub::lookKey)
            applyLook(this, settings_.look(), settings_.looks());
        update();
    });
    connect(&workspace_, &Workspace::changed, this, [this] {
        setMinimumSize(minimumFrame(workspace_.isStudio()));
        syncMode();
    });
    connect(&model_, &EditorModel::showCreditsChanged, this, [this] {
        syncCredits();
        workspace_.makeRoom(model_.showCredits());
    });
    connect(&hub_, &Notifications::posted, this, [this](const QString& name, const QVariant& object) {
        if (name != Notifications::txHelp)
            return;
        // The chapter is kept, so the top bar's help action, which names none, asks for the one
        // last requested. A post without a string goes back to "start".
        helpChapter_ = object.typeId() == QMetaType::QString ? object.toString() : QStringLiteral("start");
        setShowHelp(true);
    });
}

QSize MainView::minimumFrame(bool studio)
{
    return studio ? QSize(900, int(Workspace::studioBarHeight) - 20) : QSize(leastWidth, 600);
}

// Scale 1.25, brightness 0, contrast 1 and two user themes give "1.25-0-1-2". Only the number of
// themes counts, so a change inside one theme does not cause a rebuild.
QString MainView::identity() const
{
    auto text = [](double v) { return QString::number(v, 'g', 16); };
    const int userThemes = int(settings_.customs().size());
    return text(settings_.uiScale()) + QLatin1Char('-') + text(settings_.panelBrightness()) + QLatin1Char('-')
        + text(settings_.panelContrast()) + QLatin1Char('-') + QString::number(userThemes);
}

// Deleted widgets leave the column by themselves. strip_ and credits_ are also set to null because
// this build may not make them again, while topBar_ and compact_ are always reassigned.
void MainView::build()
{
    builtIdentity_ = identity();
    const Look look = settings_.look();
    delete topBar_;
    delete compact_;
    delete strip_;
    strip_ = nullptr;
    delete credits_;
    credits_ = nullptr;
    TopBar::Setup bar = setup_.topBar;
    bar.hub = &hub_;
    bar.help = [this] { setShowHelp(true); };
    topBar_ = new TopBar(model_, workspace_, look, bar, this);
    compact_ = new CompactLayout(model_, look, workspace_, settings_.defaults(), &hub_, setup_.timeline,
        setup_.sheets, setup_.inspector, this);
    if (setup_.browser)
        compact_->setBrowser(setup_.browser(model_, look));
    if (setup_.viewerUndockKey)
        compact_->viewer()->setUndockKey(setup_.viewerUndockKey(look, compact_->viewer()));
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(topBar_);
    column->addWidget(compact_, 1);
    if (setup_.studioStrip) {
        strip_ = setup_.studioStrip(look, this);
        if (strip_)
            column->addWidget(strip_, 1);
    }
    syncMode();
    syncCredits();
}

// The compact layout and the strip share the same place in the column; the hidden one takes no
// room.
void MainView::syncMode()
{
    const bool studio = workspace_.isStudio();
    compact_->setVisible(!studio);
    if (strip_)
        strip_->setVisible(studio);
}

// Emits on every request to show, even when the flag is already set, so a second request can
// change the chapter.
void MainView::setShowHelp(bool show)
{
    showHelp_ = show;
    if (show)
        emit helpRequested(helpChapter_);
}

void MainView::welcome()
{
    Defaults& defaults = settings_.defaults();
    // A missing flag counts as not yet welcomed.
    if (!defaults.boolValue(welcomedKey).value_or(false)) {
        defaults.setBool(welcomedKey, true);
        setShowHelp(true);
    }
}

// Acts only when the model and the overlay disagree, so repeated calls do no harm. The overlay's
// own close action just clears the model's flag; the dismissal happens here.
void MainView::syncCredits()
{
    if (model_.showCredits() && !credits_) {
        credits_ = new CreditsOverlay(
            settings_.look(), [this] { model_.setShowCredits(false); }, this);
        placeCredits();
        credits_->show();
        credits_->raise();
    } else if (!model_.showCredits() && credits_) {
        credits_->dismiss(); // fades out, then deletes itself
        credits_ = nullptr;
    }
}

void MainView::placeCredits()
{
    if (!credits_)
        return;
    // A 600-wide overlay in a 1000-wide view goes to x = 200.
    const QSize size = credits_->size();
    credits_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void MainView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), settings_.look().bg);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCredits();
}

} // namespace tx
