/*
 * Fills a module window with one module view and remakes it when the settings call for it. The
 * constructor lays out the margin, calls build() and then listens to the settings hub: a new scale
 * or a mixer docking change goes through build() again, while a new look is applied to the
 * existing widgets. build() replaces view_ and sets the least size, so both follow the current
 * settings.
 */
#include "ui/window/module_window_view.h"

#include "platform/sys/defaults.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/themed.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/window/module_placeholder.h"
#include "ui/window/studio_geometry.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tx {

// settings_ is bound from setup_, so setup_ must stay declared before it in the class.
ModuleWindowView::ModuleWindowView(
    Module module, EditorModel& model, const MainView::Setup& setup, QWidget* parent)
    : QWidget(parent)
    , module_(module)
    , model_(model)
    , setup_(setup)
    , settings_(setup_.settings ? *setup_.settings : SettingsHub::shared())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::card);
    build();
    connect(&settings_, &SettingsHub::changed, this, [this](const QString& key) {
        // Compared with the scale of the last build, so a notice that repeats the same scale does
        // not throw the view away.
        if (key == SettingsHub::scaleKey && settings_.uiScale() != builtScale_)
            build();
        else if (key == SettingsHub::lookKey)
            applyLook(this, settings_.look(), settings_.looks());
        else if (key == Workspace::mixerDockedKey)
            build();
        update();
    });
}

QSize ModuleWindowView::minimumFor(Module module, bool mixerDocked)
{
    const int width = int(StudioGeometry::moduleLeastWidth);
    if (module == Module::timeline)
        return {width, mixerDocked ? 430 : 270};
    return {width, int(StudioGeometry::moduleLeast)};
}

void ModuleWindowView::build()
{
    builtScale_ = settings_.uiScale();
    const Look look = settings_.look();
    // The old view goes first, so the layout holds one view at a time. A pointer taken from
    // moduleView() is dead after a rebuild.
    delete view_;
    switch (module_) {
    case Module::browser:
        // The browser panel itself, as the compact layout shows it; the placeholder without one.
        view_ = setup_.browser ? setup_.browser(model_, look)
                               : new ModulePlaceholder(Module::browser, look, this);
        // The browser hook receives no parent, so its panel is attached to this widget here.
        view_->setParent(this);
        break;
    case Module::viewer: {
        auto* viewer = new ViewerPanel(model_, look, setup_.hub, this);
        if (setup_.viewerUndockKey)
            viewer->setUndockKey(setup_.viewerUndockKey(look, viewer));
        view_ = viewer;
        break;
    }
    case Module::inspector:
        view_ = new InspectorView(model_, look, setup_.inspector, this);
        break;
    case Module::timeline: {
        auto* timeline = new TimelinePanel(model_, look, setup_.timeline, this);
        timeline->setHosted(setup_.sheets);
        view_ = timeline;
        break;
    }
    }
    layout()->addWidget(view_);
    // A setting that was never stored counts as docked: a timeline window then needs a height of
    // 430, not 270.
    const bool mixerDocked = settings_.defaults().boolValue(Workspace::mixerDockedKey).value_or(true);
    setMinimumSize(minimumFor(module_, mixerDocked));
}

void ModuleWindowView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), settings_.look().bg);
}

} // namespace tx
