// Splits a child process's output into lines as it arrives. A line cut across two reads is held
// until its end arrives, so it is read whole. Separators: line feed, vertical tab, form feed,
// carriage return, next line, line separator and paragraph separator; empty lines are dropped,
// and a line that is not valid UTF-8 is dropped. Not thread-safe: one reader per stream.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace tx {

class LineSplitter {
public:
    // The lines completed by these bytes, in order.
    QStringList push(const QByteArray& bytes);
    // The last line when the stream ended without a separator.
    QStringList finish();

private:
    QStringList take(bool all);
    QByteArray pending_;
};

} // namespace tx
