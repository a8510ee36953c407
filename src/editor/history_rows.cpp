#include "editor/history_rows.h"

#include "editor/history_step.h"

namespace tx {

std::vector<HistoryRow> historyRows(const std::deque<HistoryStep>& undo, const std::vector<HistoryStep>& redo)
{
    const int u = int(undo.size());
    std::vector<HistoryRow> rows;
    rows.reserve(1 + undo.size() + redo.size());
    rows.push_back({0, QStringLiteral("Start of session"), u == 0, false});
    for (int i = 0; i < u; ++i)
        rows.push_back({i + 1, undo[std::size_t(i)].label, i + 1 == u, false});
    // The top of the redo stack is the next redo, so it comes first.
    int index = u + 1;
    for (auto it = redo.rbegin(); it != redo.rend(); ++it)
        rows.push_back({index++, it->label, false, true});
    return rows;
}

QString historyRowText(const HistoryRow& row)
{
    return QString::number(row.index) + QStringLiteral(". ") + row.label;
}

} // namespace tx
