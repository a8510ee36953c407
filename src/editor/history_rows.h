// The rows of the HISTORY panel, built from the model's undo and redo stacks on every redraw
// (the panel redraws when historyVersion changes). Row 0 is the state before every step; rows
// 1..U are the undo steps oldest first; rows after U are the redo steps in the order they would
// be redone. Clicking row n is EditorModel::jumpToHistory(n).
#pragma once

#include <QString>
#include <deque>
#include <vector>

namespace tx {

struct HistoryStep;

struct HistoryRow {
    int index = 0;
    QString label;
    bool current = false; // the state the project is in now
    bool future = false; // can be redone; drawn grey

    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// The undo stack oldest first, the redo stack with the next redo last (EditorModel::undoStack,
// redoStack).
std::vector<HistoryRow> historyRows(
    const std::deque<HistoryStep>& undo, const std::vector<HistoryStep>& redo);

// "3. Move clip": the row number, ". " and the label.
QString historyRowText(const HistoryRow& row);

} // namespace tx
