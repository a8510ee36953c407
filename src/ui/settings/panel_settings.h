// The Panels tab: whether applying an effect or transition opens its floating panel
// ("tx.autoPanels", on when absent) and two commands on the open panels. The toggle writes at
// once and is set from the stored value with its signals blocked whenever the tab shows, so a
// change from the Window menu is shown. Main thread only.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;

namespace tx {

class Defaults;

class PanelSettings : public QWidget {
    Q_OBJECT
public:
    static inline const QString autoPanelsKey = QStringLiteral("tx.autoPanels");
    static inline const QString note
        = QString::fromUtf8("You can always open one by double-clicking a clip, an effect block or a "
                            "transition on the timeline, or "
                            "with the ⧉ button in the Inspector.");

    struct Commands {
        std::function<void()> closeAll;
        std::function<void()> resetPositions;
    };

    PanelSettings(Defaults& defaults, Commands commands, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    QPushButton* closeAllButton() const { return closeAll_; }
    QPushButton* resetButton() const { return reset_; }
    void sync();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Defaults& defaults_;
    Commands commands_;
    QCheckBox* toggle_ = nullptr;
    QPushButton* closeAll_ = nullptr;
    QPushButton* reset_ = nullptr;
};

} // namespace tx
