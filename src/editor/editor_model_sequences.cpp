// Sequences: the tabs above the timeline. The project-level steps live in model/sequences; here
// each becomes one assignment of the project, with the selection, seek and status around it.
#include "editor/editor_model.h"

#include "model/sequences.h"

namespace tx {

QList<EditorModel::SequenceTab> EditorModel::sequenceNames() const
{
    return Sequences::names(project_);
}

void EditorModel::switchSequence(const QUuid& to)
{
    Project next = project_;
    const std::optional<QString> name = Sequences::switchTo(next, to);
    if (!name)
        return;
    setSelection(Selection::none());
    setSelectedCuts({});
    (void)commit(std::move(next), QStringLiteral("Switch sequence"));
    seek(0, true);
    setStatus(QStringLiteral("Now editing \"%1\".").arg(*name));
}

void EditorModel::newSequence(const std::optional<QString>& name, bool copyCurrent,
    const std::optional<QList<Track>>& tracks, bool switchTo)
{
    Project next = project_;
    const QUuid id = Sequences::add(next, name, copyCurrent, tracks);
    (void)commit(std::move(next), QStringLiteral("New sequence"));
    if (switchTo)
        switchSequence(id);
}

QString EditorModel::uniqueSequenceName(const QString& proposal) const
{
    return Sequences::uniqueName(project_, proposal);
}

void EditorModel::renameSequence(const std::optional<QUuid>& id, const QString& name)
{
    Project next = project_;
    Sequences::rename(next, id, name);
    (void)commit(std::move(next), QStringLiteral("Rename sequence"));
}

void EditorModel::deleteSequence(const QUuid& id)
{
    Project next = project_;
    Sequences::remove(next, id);
    (void)commit(std::move(next), QStringLiteral("Delete sequence"));
}

} // namespace tx
