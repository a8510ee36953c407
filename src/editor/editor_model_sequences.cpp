// Sequences: the tabs above the timeline. The project-level steps live in model/sequences; here
// each becomes one assignment of the project, with the selection, seek and status around it.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"

#include "model/sequences.h"

namespace tx {

QList<EditorModel::SequenceTab> EditorModel::sequenceNames() const
{
    return Sequences::names(project_);
}

EditResult EditorModel::switchSequence(const QUuid& to)
{
    std::optional<QString> name;
    for (const SequenceTab& tab : sequenceNames())
        if (tab.first == to && !name)
            name = tab.second;
    if (!name)
        return EditResult::unchanged();
    setSelection(Selection::none());
    setSelectedCuts({});
    // The active sequence's tracks are parked as they are and another's take their place: no track
    // lock stops it.
    const EditResult result = edit(QStringLiteral("Switch sequence"), wholeDocument(),
        [&to](Project& p) { (void)Sequences::switchTo(p, to); });
    seek(0, true);
    setStatus(QStringLiteral("Now editing \"%1\".").arg(*name));
    return result;
}

EditResult EditorModel::newSequence(const std::optional<QString>& name, bool copyCurrent,
    const std::optional<QList<Track>>& tracks, bool switchTo)
{
    if (!switchTo)
        // A parked sequence: the active one's tracks stay as they are.
        return edit(QStringLiteral("New sequence"), noTracks(),
            [&](Project& p) { (void)Sequences::add(p, name, copyCurrent, tracks); });
    // One step that makes the sequence and opens it, as switchSequence does: the active one's
    // tracks are parked as they are.
    setSelection(Selection::none());
    setSelectedCuts({});
    std::optional<QString> opened;
    const EditResult result = edit(QStringLiteral("New sequence"), wholeDocument(),
        [&](Project& p) { opened = Sequences::switchTo(p, Sequences::add(p, name, copyCurrent, tracks)); });
    if (!result.changed || !opened)
        return result;
    seek(0, true);
    setStatus(QStringLiteral("Now editing \"%1\".").arg(*opened));
    return result;
}

QString EditorModel::uniqueSequenceName(const QString& proposal) const
{
    return Sequences::uniqueName(project_, proposal);
}

EditResult EditorModel::renameSequence(const std::optional<QUuid>& id, const QString& name)
{
    return edit(
        QStringLiteral("Rename sequence"), noTracks(), [&](Project& p) { Sequences::rename(p, id, name); });
}

EditResult EditorModel::deleteSequence(const QUuid& id)
{
    // A parked sequence only: the active one's tracks stay.
    return edit(
        QStringLiteral("Delete sequence"), noTracks(), [&id](Project& p) { Sequences::remove(p, id); });
}

} // namespace tx
