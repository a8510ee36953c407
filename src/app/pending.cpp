/*
 * Records which hooks wait for a feature and makes callbacks that report it through the model's
 * status.
 */
#include "pending.h"

#include "editor/editor_model.h"

#include <algorithm>

namespace tx {

QString Pending::statusText(const QString& feature)
{
    return feature + QStringLiteral(": not in this version yet.");
}

Pending::Pending(EditorModel*& model)
    : model_(model)
{
}

std::function<void()> Pending::action(const QString& hook, const QString& feature)
{
    note(hook, feature);
    // The action holds this object's address, so it must not run after the object is gone.
    return [this, feature] { tell(feature); };
}

void Pending::note(const QString& hook, const QString& feature)
{
    marks_.append({hook, feature});
}

void Pending::tell(const QString& feature) const
{
    // Reads the caller's pointer at call time; while it is null, nothing is shown.
    if (model_)
        model_->setStatus(statusText(feature));
}

bool Pending::isPending(const QString& hook) const
{
    return std::any_of(marks_.begin(), marks_.end(), [&hook](const Mark& m) { return m.hook == hook; });
}

} // namespace tx
