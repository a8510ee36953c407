// Every kit widget draws from a Look handed to it. A top-level widget follows the settings: when
// the look, the interface scale or the panel adjustments change, LookFollower hands the new look
// to every themed widget below it and repaints the tree. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tx {

class SettingsHub;

class Themed {
public:
    virtual ~Themed() = default;
    virtual void setLook(const Look& look) = 0;
};

// Hands `look` to root and every descendant that is Themed, and the look's palette to those that
// follow it (useLookPalette()); fonts may have changed size too, so geometry is recomputed and the
// whole tree repainted. A plain widget whose own palette gives its text a text colour of a look
// (text, soft, muted, LCD, accent of one of `looks`, the pickers' looks SettingsHub::looks() gives,
// or of the hidden one) takes the same colour of `look`, so a label coloured from the look it was
// made in follows the new one; any other colour of its own stays.
void applyLook(QWidget* root, const Look& look, const QList<Look>& looks);

class LookFollower : public QObject {
    Q_OBJECT
public:
    // Applies the hub's look at once and after every change of an interface setting.
    LookFollower(QWidget* root, SettingsHub& hub);

private:
    void refresh();

    QPointer<QWidget> root_;
    SettingsHub& hub_;
};

} // namespace tx
