// The top of the voice tools' sheets: the symbol, the title and an explanation that wraps; and
// the read-out width their value rows share. Main thread.
#pragma once

#include "ui/theme/look.h"

#include <QWidget>

class QLabel;

namespace tx {

// The read-out column of the voice sheets' value rows, in points: room for "-30 dB" and "1.50×".
inline constexpr int voiceReadoutWidth = 64;

class SheetHeader : public QWidget {
    Q_OBJECT
public:
    SheetHeader(const QString& icon, const QString& title, const QString& text, const Look& look,
        QWidget* parent = nullptr);

    QString icon() const { return icon_; }
    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }

private:
    QString icon_; // a symbol name, drawn in the accent colour when the icon set has it
    QLabel* title_;
    QLabel* text_;
};

} // namespace tx
