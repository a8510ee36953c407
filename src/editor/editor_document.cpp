// The document side of the editing model: its one entry for changes (the lock rule before the
// change, and after it the check that the change kept to its scope), clips and tracks by id, and
// the published interface state.
#include "editor/editor_document.h"

#include "editor/clip_scope.h"
#include "editor/edit_scope.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "editor/storable.h"
#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QHash>
#include <QtGlobal>
#include <atomic>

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

std::atomic<EditorDocument::ScopeFault> scopeFault {nullptr};

} // namespace

EditorDocument::EditorDocument(
    Clock* clock, Scheduler* scheduler, LiveProject* live, ErrorLog* log, EditorHooks hooks, QObject* parent)
    : QObject(parent)
    , clockSource_(clock ? clock : &Clock::system())
    , scheduler_(scheduler ? scheduler : &Scheduler::main())
    , live_(live ? live : &LiveProject::shared())
    , log_(log ? log : &ErrorLog::shared())
    , hooks_(std::make_unique<EditorHooks>(std::move(hooks)))
{
}

EditorDocument::~EditorDocument() = default;

// ---- The one entry -------------------------------------------------------------------------------

EditResult EditorDocument::edit(
    const QString& label, const EditScope& scope, const std::function<void(Project&)>& change)
{
    return tryEdit(label, scope, [&change](Project& p) {
        change(p);
        return QString();
    });
}

EditResult EditorDocument::tryEdit(
    const QString& label, const EditScope& scope, const std::function<QString(Project&)>& change)
{
    if (opening_)
        return EditResult::refused(*opening_);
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
        const QString what
            = QStringLiteral("EditorModel::edit: \"%1\" changed track \"%2\" outside its scope")
                  .arg(label, stray->name);
        if (const ScopeFault handler = scopeFault.load())
            handler(what);
        else
#ifdef NDEBUG
            qCritical("%s", qPrintable(what));
#else
            qFatal("%s", qPrintable(what));
#endif
        return EditResult::refused(scope.refusal);
    }
    return commit(std::move(next), label);
}

EditorDocument::ScopeFault EditorDocument::setScopeFault(ScopeFault handler)
{
    return scopeFault.exchange(handler);
}

// ---- Clips and tracks by id ---------------------------------------------------------------------

std::optional<EditorDocument::ClipLocation> EditorDocument::locate(const QUuid& id) const
{
    for (int t = 0; t < project_.tracks.size(); ++t) {
        const QList<Clip>& clips = project_.tracks[t].clips;
        for (int c = 0; c < clips.size(); ++c)
            if (clips[c].id == id)
                return ClipLocation {t, c};
    }
    return std::nullopt;
}

std::optional<Clip> EditorDocument::clip(const QUuid& id) const
{
    const auto at = locate(id);
    if (!at)
        return std::nullopt;
    return project_.tracks[at->track].clips[at->clip];
}

EditResult EditorDocument::update(
    const QUuid& id, const std::function<void(Clip&)>& change, const std::optional<QString>& label)
{
    const auto at = locate(id);
    if (!at)
        return EditResult::unchanged();
    Clip changed = project_.tracks[at->track].clips[at->clip];
    change(changed);
    if (!storable(changed)) {
        log_->note(QStringLiteral("edit"), QStringLiteral("refused a value that is not a finite number"),
            changed.name);
        return EditResult::unchanged();
    }
    const QString name = label.value_or(QStringLiteral("Adjust ") + changed.name);
    // A value set in the inspector is not stopped by the lock of the clip's own track.
    return edit(name, onTrack(project_.tracks[at->track].id, false),
        [&](Project& p) { p.tracks[at->track].clips[at->clip] = std::move(changed); });
}

std::optional<Clip> EditorDocument::selectedClip() const
{
    const std::optional<QUuid> id = selection_.clipID();
    if (!id)
        return std::nullopt;
    return clip(*id);
}

EditResult EditorDocument::updateSelected(const std::function<void(Clip&)>& change)
{
    if (const std::optional<QUuid> id = selection_.clipID())
        return update(*id, change);
    return EditResult::unchanged();
}

std::optional<Clip> EditorDocument::partner(const QUuid& id) const
{
    const std::optional<Clip> self = clip(id);
    if (!self || !self->linkID)
        return std::nullopt;
    for (const Track& track : project_.tracks)
        for (const Clip& c : track.clips)
            if (c.linkID == self->linkID && c.id != id)
                return c;
    return std::nullopt;
}

EditResult EditorDocument::updateTrack(
    const QUuid& id, const std::function<void(Track&)>& change, const QString& label)
{
    const int i = project_.trackIndex(id);
    if (i < 0)
        return EditResult::unchanged();
    Track changed = project_.tracks[i];
    change(changed);
    if (!storable(changed, project_.tracks[i])) {
        log_->note(QStringLiteral("edit"), QStringLiteral("refused a value that is not a finite number"),
            changed.name);
        return EditResult::unchanged();
    }
    // A track's own switches and levels: its lock does not stop them (the lock itself is one).
    return edit(label, onTrack(id, false), [&](Project& p) { p.tracks[i] = std::move(changed); });
}

QList<Marker> EditorDocument::markers() const
{
    return project_.markers.value_or(QList<Marker>());
}

void EditorDocument::alert(const QString& title, const QString& message)
{
    log_->note(QStringLiteral("alert"), title, message);
    if (hooks_->dialogs)
        hooks_->dialogs->alert(title, message);
}

// ---- Published setters ---------------------------------------------------------------------------

void EditorDocument::setSelection(const Selection& selection)
{
    publish(selection_, selection, &EditorDocument::selectionChanged);
}
void EditorDocument::setSnapping(bool on)
{
    publish(snapping_, on, &EditorDocument::toolsChanged);
}
void EditorDocument::setStatus(const QString& text)
{
    publish(status_, text, &EditorDocument::statusChanged);
}
void EditorDocument::setFileURL(const std::optional<QUrl>& url)
{
    publish(fileURL_, url, &EditorDocument::fileStateChanged);
}
void EditorDocument::setDirty(bool dirty)
{
    publish(dirty_, dirty, &EditorDocument::fileStateChanged);
}
void EditorDocument::setSelectedCuts(const QSet<QUuid>& cuts)
{
    publish(selectedCuts_, cuts, &EditorDocument::selectionChanged);
}
void EditorDocument::setConversions(const QList<Conversion>& conversions)
{
    publish(conversions_, conversions, &EditorDocument::mediaChanged);
}
void EditorDocument::setShowCredits(bool on)
{
    publish(showCredits_, on, &EditorDocument::showCreditsChanged);
}
void EditorDocument::bumpMediaVersion()
{
    publish(mediaVersion_, mediaVersion_ + 1, &EditorDocument::mediaChanged);
}

} // namespace tx
