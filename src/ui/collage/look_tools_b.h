// Which of the two tool sheets over the main window is showing: the collage sheet or the cover
// maker. The TOOLS-menu entries set the flags; the presenter (LookToolsBSheets) follows changed()
// and shows a sheet while its flag is set, clearing the flag when the sheet closes. The composition
// root owns the one instance and hands it to both; it outlives the presenter. Main thread.
#pragma once

#include <QObject>

namespace tx {

class LookToolsB : public QObject {
    Q_OBJECT
public:
    explicit LookToolsB(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    bool showCollage() const { return showCollage_; }
    bool showCover() const { return showCover_; }
    // Each emits changed() after storing, also when the value is unchanged.
    void setShowCollage(bool on);
    void setShowCover(bool on);

signals:
    void changed();

private:
    bool showCollage_ = false;
    bool showCover_ = false;
};

} // namespace tx
