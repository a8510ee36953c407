/*
 * Keeps two flags and two sheet pointers in step. Each changed signal runs follow(), which
 * presents a sheet whose flag is set while its slot is empty and dismisses one whose flag is clear
 * while its slot is full. The close callback given to a maker only clears the flag, so taking the
 * sheet down stays the work of follow() and the destructor.
 */
#include "ui/collage/look_tools_b_sheets.h"

#include "ui/collage/look_tools_b.h"

#include <QWidget>

namespace tx {

LookToolsBSheets::LookToolsBSheets(
    LookToolsB& tools, std::function<QWidget*()> host, Make collage, Make cover, QObject* parent)
    : QObject(parent)
    , tools_(tools)
    , host_(std::move(host))
    , makeCollage_(std::move(collage))
    , makeCover_(std::move(cover))
{
    tools_.setShowCollage(false);
    tools_.setShowCover(false);
    connect(&tools_, &LookToolsB::changed, this, &LookToolsBSheets::follow);
}

LookToolsBSheets::~LookToolsBSheets()
{
    disconnect(&tools_, nullptr, this, nullptr);
    dismiss(collage_);
    dismiss(cover_);
    tools_.setShowCollage(false);
    tools_.setShowCover(false);
}

void LookToolsBSheets::follow()
{
    if (tools_.showCollage() && !collage_)
        present(makeCollage_, collage_, true);
    else if (!tools_.showCollage() && collage_)
        dismiss(collage_);
    if (tools_.showCover() && !cover_)
        present(makeCover_, cover_, false);
    else if (!tools_.showCover() && cover_)
        dismiss(cover_);
}

void LookToolsBSheets::present(const Make& make, QPointer<QWidget>& slot, bool collage)
{
    // The sheet may call it after this presenter is gone, never after the flags are.
    auto clear = [tools = QPointer<LookToolsB>(&tools_), collage] {
        if (!tools)
            return;
        if (collage)
            tools->setShowCollage(false);
        else
            tools->setShowCover(false);
    };
    QWidget* host = host_ ? host_() : nullptr;
    QWidget* sheet = make && host ? make(clear) : nullptr;
    if (!sheet) {
        clear();
        return;
    }
    // Filled before show(), so a follow() that runs meanwhile finds the slot taken and makes no
    // second sheet.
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
    // Emptied before hide() for the same reason. deleteLater() lets a close call from the sheet's
    // own button return first.
    QWidget* sheet = slot;
    slot = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

} // namespace tx
