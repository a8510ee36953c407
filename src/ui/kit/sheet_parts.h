// What the tool sheets share: their ground and column; at their foot, a row with a wrapping hint in the soft
// colour that takes the spare width, then Cancel and the sheet's default button; and the keys every sheet
// answers, Escape for cancel and Return or Enter for the default action, wherever the focus is
// inside the sheet (a control that takes the key itself, such as a default button with the focus,
// keeps it). Texts, sizes and what the buttons do stay with each sheet. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QObject>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tx {

// Fills the sheet with the look's ground, gives it the look's palette (useLookPalette()) and its
// column: `inset` from every edge, 14 points between rows.
QVBoxLayout* sheetColumn(QWidget* sheet, const Look& look, int inset);

// A wrapping explanation in the body font of `size` and the soft colour.
QLabel* softNote(const QString& text, double size, const Look& look, QWidget* parent = nullptr);

struct SheetFooter {
    QHBoxLayout* row = nullptr; // not yet in the sheet's layout: the caller adds it where it belongs
    QLabel* hint = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr; // the default button
};

// Makes the hint (a soft note of `hintSize`), "Cancel" and the default button titled `confirm`, in
// that order, children of `sheet`, each placed in the row with `alignment`.
SheetFooter sheetFooter(QWidget* sheet, const QString& hint, double hintSize, const QString& confirm,
    const Look& look, Qt::Alignment alignment = {});

// Watches the sheet's key presses: Escape runs `cancel`, Return and Enter run `confirm`; every
// other key goes on to the sheet as before. Either action may destroy the sheet (and this with it).
class SheetKeys : public QObject {
    Q_OBJECT
public:
    // `confirmReady`, when given, leaves Return and Enter to the sheet while it says no.
    SheetKeys(QWidget* sheet, std::function<void()> cancel, std::function<void()> confirm,
        std::function<bool()> confirmReady = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> cancel_;
    std::function<void()> confirm_;
    std::function<bool()> confirmReady_;
};

} // namespace tx
