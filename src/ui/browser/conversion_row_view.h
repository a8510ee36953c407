// One conversion row of the media bin: the file name and the progress, or the failure with a
// button that dismisses this row only. A speed render's row has a context menu that stops it.
// Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "ui/browser/browser_services.h"
#include "ui/theme/look.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;

namespace tx {

class EditorDocument;
class SymbolView;

class ConversionRowView : public QWidget {
    Q_OBJECT
public:
    ConversionRowView(EditorDocument& model, const Conversion& c, const Look& look,
        const BrowserServices& services = {}, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }
    SymbolView* symbol() const { return symbol_; }
    // The status line ("Converting… 53%") or the error text.
    QString statusText() const;
    QAbstractButton* dismissButton() const { return dismiss_; }
    // The context menu ("Stop" for a running speed render); null when the row has none. The
    // caller owns it.
    QMenu* menu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QUuid id_;
    bool failed_ = false;
    Look look_;
    std::function<bool(const QUuid&)> isRender_;
    std::function<void(const QUuid&)> stopRender_;
    SymbolView* symbol_ = nullptr;
    QLabel* status_ = nullptr;
    QAbstractButton* dismiss_ = nullptr;
};

} // namespace tx
