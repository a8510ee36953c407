// The one mixer window: built by show() with the mixer view, sized by its channel count
// (max(560, n · 178 + 190) wide within the screen less 40, at most 640 high), placed at the top-left
// corner saved under "tx.mixerFrame" ("{{x, y}, {w, h}}" in Qt's top-left screen coordinates,
// written when the window closes), or centred when that corner puts it off every screen; either way
// moved, window-manager decoration included, wholly inside its screen's available area. Closing
// drops the window; the next show() builds a new one. Main thread only.
#pragma once

#include "ui/mixer/mixer_view.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

namespace tx {

class Defaults;
class EditorModel;

class MixerWindow : public QObject {
    Q_OBJECT
public:
    static inline const QString frameKey = QStringLiteral("tx.mixerFrame");
    static inline const QString title = QStringLiteral("Tavrix · Mixer");

    struct Setup {
        Defaults* defaults = nullptr; // null: the standard store
        // The screens' available areas, the main one first; null: the desktop's.
        std::function<QList<QRect>()> screens;
    };

    // model: the editor model, or null (show() then does nothing).
    explicit MixerWindow(EditorModel* model);
    MixerWindow(EditorModel* model, Setup setup);
    ~MixerWindow() override;

    void show();
    void toggle();
    void close();
    bool isOpen() const { return !window_.isNull(); }
    QWidget* window() const { return window_; }
    MixerView* view() const { return view_; }

    // The frame as stored, and read back (none for a string that is not a rectangle).
    static QString frameString(const QRect& frame);
    static std::optional<QRect> parseFrame(const QString& text);
    // The window's size for n channels on a screen with that available size.
    static QSize sizeFor(int channels, QSize screen);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Defaults& defaults() const;
    QList<QRect> screens() const;
    void saveFrame();

    EditorModel* model_;
    Setup setup_;
    QPointer<QWidget> window_;
    QPointer<MixerView> view_;
};

} // namespace tx
