// The scoped edit behind every change of the document: the lock rule before the change, and after
// it the check that the change kept to its scope.
#include "editor/editor_model.h"

#include "editor/edit_scope.h"
#include "model/error_log.h"

#include <QHash>
#include <QtGlobal>

namespace tx {

namespace {

// The first track of `before` the scope does not allow that `after` no longer holds as it was;
// null when there is none. Tracks are matched by id, first at the same index (the usual case);
// a track value whose lists are still shared with the one before compares by identity, so a
// change of one track costs no walk through the others' clips.
const Track* strayTrack(const Project& before, const Project& after, const EditScope& scope)
{
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < before.tracks.size(); ++i) {
        const Track& old = before.tracks[i];
        if (scope.allows(old))
            continue;
        const Track* now = nullptr;
        if (i < after.tracks.size() && after.tracks[i].id == old.id)
            now = &after.tracks[i];
        else {
            if (index.isEmpty())
                for (qsizetype j = 0; j < after.tracks.size(); ++j)
                    index.insert(after.tracks[j].id, j);
            const auto it = index.constFind(old.id);
            if (it != index.cend())
                now = &after.tracks[*it];
        }
        if (!now || !(*now == old))
            return &old;
    }
    return nullptr;
}

} // namespace

EditResult EditorModel::edit(
    const QString& label, const EditScope& scope, const std::function<void(Project&)>& change)
{
    return tryEdit(label, scope, [&change](Project& p) {
        change(p);
        return QString();
    });
}

EditResult EditorModel::tryEdit(
    const QString& label, const EditScope& scope, const std::function<QString(Project&)>& change)
{
    if (scope.shutOut(project_))
        return EditResult::refused(scope.refusal);
    Project next = project_;
    if (QString why = change(next); !why.isEmpty())
        return EditResult::refused(std::move(why));
    if (const Track* stray = strayTrack(project_, next, scope)) {
        // A fault of the change, not of the user's document: refused whole, so the track the
        // scope protects keeps its clips.
        log_->note(QStringLiteral("edit"),
            QStringLiteral("\"%1\" changed a track outside its scope; refused").arg(label), stray->name);
        // Loud where a test or a debug build can see it: the editor tests fail on this message.
#ifdef NDEBUG
        qCritical("EditorModel::edit: \"%s\" changed track \"%s\" outside its scope", qPrintable(label),
            qPrintable(stray->name));
#else
        qFatal("EditorModel::edit: \"%s\" changed track \"%s\" outside its scope", qPrintable(label),
            qPrintable(stray->name));
#endif
        return EditResult::refused(scope.refusal);
    }
    return commit(std::move(next), label);
}

EditResult EditorModel::shown(EditResult result)
{
    if (result.refusedEdit())
        setStatus(result.status);
    return result;
}

} // namespace tx
