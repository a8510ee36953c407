#include "ui/collage/look_tools_b_sheets.h"

#include "ui/collage/look_tools_b.h"

#include <QWidget>

namespace tx {

LookToolsBSheets::LookToolsBSheets(std::function<QWidget*()> host, Make collage, Make cover, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
    , makeCollage_(std::move(collage))
    , makeCover_(std::move(cover))
{
    LookToolsB& tools = LookToolsB::shared();
    tools.setShowCollage(false);
    tools.setShowCover(false);
    connect(&tools, &LookToolsB::changed, this, &LookToolsBSheets::follow);
}

LookToolsBSheets::~LookToolsBSheets()
{
    disconnect(&LookToolsB::shared(), nullptr, this, nullptr);
    dismiss(collage_);
    dismiss(cover_);
    LookToolsB::shared().setShowCollage(false);
    LookToolsB::shared().setShowCover(false);
}

void LookToolsBSheets::follow()
{
    const LookToolsB& tools = LookToolsB::shared();
    if (tools.showCollage() && !collage_)
        present(makeCollage_, collage_, true);
    else if (!tools.showCollage() && collage_)
        dismiss(collage_);
    if (tools.showCover() && !cover_)
        present(makeCover_, cover_, false);
    else if (!tools.showCover() && cover_)
        dismiss(cover_);
}

void LookToolsBSheets::present(const Make& make, QPointer<QWidget>& slot, bool collage)
{
    auto clear = [collage] {
        if (collage)
            LookToolsB::shared().setShowCollage(false);
        else
            LookToolsB::shared().setShowCover(false);
    };
    QWidget* host = host_ ? host_() : nullptr;
    QWidget* sheet = make && host ? make(clear) : nullptr;
    if (!sheet) {
        clear();
        return;
    }
    slot = sheet;
    sheet->setParent(host->window(), Qt::Dialog | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    sheet->activateWindow();
    sheet->setFocus();
}

void LookToolsBSheets::dismiss(QPointer<QWidget>& slot)
{
    if (!slot)
        return;
    QWidget* sheet = slot;
    slot = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

} // namespace tx
