// The main window's content: the theme's background, the top bar over the compact layout (in
// studio mode over the studio control strip instead), and the credits screen over both while the
// model shows it; showing or hiding the credits lets the workspace make room in studio mode. Owns the
// interface-wide settings: a change of the look repaints every view; a change of the interface scale or the
// panel brightness or contrast builds the content anew so fonts and panels pick it up. Answers the help
// notification and opens the help once at first launch ("welcomed"). Main thread only.
#pragma once

#include "ui/inspector/inspector_hosts.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/window/top_bar.h"
#include "ui/window/window_services.h"

#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

namespace tx {

class CompactLayout;
class CreditsOverlay;
class Defaults;
class EditorModel;
class Notifications;
class SettingsHub;
class Workspace;

class MainView : public QWidget {
    Q_OBJECT
public:
    static inline const QString welcomedKey = QStringLiteral("welcomed");

    struct Setup {
        Notifications* hub = nullptr; // null: the shared hub
        SettingsHub* settings = nullptr; // null: the shared settings
        TopBar::Setup topBar; // its help action is set here
        TimelineDropServices timeline; // the timeline's clip actions and catalogue look-ups
        TimelineSheets sheets; // the timeline toolbar's hosted menus, sheets and docked mixer
        InspectorHosts inspector; // the inspector's float panel, undock key and hosted sections
        // The browser module's view, made anew with every build of the content.
        std::function<QWidget*(EditorModel&, const Look&)> browser;
        // The viewer's undock key, made with each viewer; null: none.
        std::function<QWidget*(const Look&, QWidget* parent)> viewerUndockKey;
        // The studio control strip shown under the top bar in studio mode; null: none.
        std::function<QWidget*(const Look&, QWidget* parent)> studioStrip;

        // Every member once, for the composition root's check: req for a hook the root connects, opt
        // for a member whose null stands for the default named above, part for a hook struct walked
        // on its own.
        template <class V> friend void hookMembers(V& v, const Setup& s)
        {
            v.opt("hub", s.hub);
            v.opt("settings", s.settings);
            v.part("topBar", s.topBar);
            v.part("timeline", s.timeline);
            v.part("sheets", s.sheets);
            v.part("inspector", s.inspector);
            v.req("browser", s.browser);
            v.req("viewerUndockKey", s.viewerUndockKey);
            v.req("studioStrip", s.studioStrip);
        }
    };

    // The view's modes, layouts and room for the credits are `workspace`'s.
    MainView(EditorModel& model, Workspace& workspace, Setup setup, QWidget* parent = nullptr);

    // The least width in compact mode: the window fits a 1024-point screen with the window
    // manager's borders.
    static constexpr int leastWidth = 1000;
    // leastWidth × 600 in compact mode, 900 × (studio bar − 20) in studio mode.
    static QSize minimumFrame(bool studio);
    // "uiScale-brightness-contrast-userThemes", the content's identity.
    QString identity() const;

    TopBar* topBar() const { return topBar_; }
    CompactLayout* compact() const { return compact_; }
    CreditsOverlay* credits() const { return credits_; }
    QWidget* studioStrip() const { return strip_; }
    const Setup& setup() const { return setup_; }
    bool showHelp() const { return showHelp_; }
    void setShowHelp(bool show);
    const QString& helpChapter() const { return helpChapter_; }
    // Once per opening of the window: the first launch opens the help.
    void welcome();

signals:
    // The help should show at this chapter (the help window comes with the settings and help).
    void helpRequested(const QString& chapter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void syncCredits();
    void syncMode();
    void placeCredits();

    EditorModel& model_;
    Setup setup_;
    Notifications& hub_;
    Workspace& workspace_;
    SettingsHub& settings_;
    QString builtIdentity_;
    TopBar* topBar_ = nullptr;
    CompactLayout* compact_ = nullptr;
    QWidget* strip_ = nullptr;
    CreditsOverlay* credits_ = nullptr;
    bool showHelp_ = false;
    QString helpChapter_ = QStringLiteral("start");
};

} // namespace tx
