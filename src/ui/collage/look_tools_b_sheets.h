// Presents the tool sheets over the main window while the flags of its LookToolsB are set: the collage
// sheet, and the cover maker sheet. Each sheet is made anew when its flag turns on, shown as a
// window-modal sheet of the host's window, and destroyed when it closes, which clears the flag. A
// maker that gives no sheet clears the flag at once. Main thread; one presenter at a time.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tx {

class LookToolsB;

class LookToolsBSheets : public QObject {
    Q_OBJECT
public:
    using Close = std::function<void()>;
    using Make = std::function<QWidget*(Close)>;

    // tools: the flags it follows, which outlive it. host: the widget whose window holds the sheets,
    // asked for when a sheet is shown.
    LookToolsBSheets(LookToolsB& tools, std::function<QWidget*()> host, Make collage, Make cover,
        QObject* parent = nullptr);
    ~LookToolsBSheets() override;

    QWidget* collageSheet() const { return collage_; }
    QWidget* coverSheet() const { return cover_; }
    bool makesCollage() const { return bool(makeCollage_); }
    bool makesCover() const { return bool(makeCover_); }

private:
    void follow();
    void present(const Make& make, QPointer<QWidget>& slot, bool collage);
    static void dismiss(QPointer<QWidget>& slot);

    LookToolsB& tools_;
    std::function<QWidget*()> host_;
    Make makeCollage_;
    Make makeCover_;
    QPointer<QWidget> collage_;
    QPointer<QWidget> cover_;
};

} // namespace tx
