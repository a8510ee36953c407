// The features the editor names but does not have yet. Every hook whose feature is missing is
// connected to one of these entries instead of being left empty: choosing it tells the user in the
// status line that the feature is not there yet, and the entry is listed (by hook and feature) so
// the composition test can tell a deliberate gap from a forgotten connection. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tx {

class EditorModel;

class Pending {
public:
    struct Mark {
        QString hook; // "TimelineDropServices.setSpeed"
        QString feature; // "Speed changes"
    };

    // The status text a pending feature shows: "Speed changes: not in this version yet."
    static QString statusText(const QString& feature);

    explicit Pending(EditorModel*& model);

    // Notes that the hook waits for the feature and returns the action that says so.
    std::function<void()> action(const QString& hook, const QString& feature);
    // Only notes the mark, for hooks whose pending form is not an action (a widget, a lookup).
    void note(const QString& hook, const QString& feature);
    // Shows the feature's status now.
    void tell(const QString& feature) const;

    const QList<Mark>& marks() const { return marks_; }
    bool isPending(const QString& hook) const;

private:
    EditorModel*& model_; // set once the model exists; the hooks are made before it
    QList<Mark> marks_;
};

} // namespace tx
