/*
 * Puts the retouch and black-bar fill looks of the preset library on clips and takes them off
 * again. A command that adds a look finds its preset first, then all of them get their clips from
 * lookATargets and hand a change to commitLook, which limits the edit to those clips. Inside the
 * change, the older look of the same sort goes before the new one is inserted, so repeating a
 * command replaces a look and does not stack it. The status sentence is set last, after the edit
 * is known not to be refused.
 */
#include "tools/looks/look_commands.h"

#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "editor/refusal.h"
#include "presets/library.h"
#include "tools/looks/look_targets.h"

namespace tx {

namespace {

// Compared with an effect's presetID, while blurFill below is compared with its engine, so the two
// are not interchangeable.
const QString autoEnhance = QStringLiteral("auto.enhance");
const QString blurFill = QStringLiteral("blurfill");

// The match is exact and case-sensitive, and the first one wins. Null makes the caller return
// unchanged before it looks for clips.
const Preset* findPreset(const QString& category, const QString& name)
{
    for (const Preset& p : Library::presets())
        if (p.category == category && p.name == name)
            return &p;
    return nullptr;
}

bool isRetouchEngine(const EffectInstance& fx)
{
    return fx.engine.startsWith(QStringLiteral("rt."));
}

// Wider than isRetouchEngine: an effect on another engine still counts when its preset ID marks it
// as retouch, so replacing a look clears those effects too.
bool isRetouch(const EffectInstance& fx)
{
    return isRetouchEngine(fx) || fx.presetID.startsWith(QStringLiteral("retouch."));
}

void removeRetouchFrom(Clip& c)
{
    c.effects.removeIf(isRetouch);
}

// Index of the first effect for which before(fx) is false: new effects go there.
template <class Before> qsizetype insertionPoint(const QList<EffectInstance>& effects, Before before)
{
    // Only the leading run counts: for enhance, enhance, blur, enhance the answer is 2, and the
    // last one is not looked at. An empty list, or one that matches throughout, gives its size,
    // which turns the insertion into an append.
    qsizetype i = 0;
    while (i < effects.size() && before(effects[i]))
        ++i;
    return i;
}

// The rising offset keeps the added effects in their own order: X, Y put at 1 into A, B gives A,
// X, Y, B, where a fixed index would give Y before X. The position must lie between 0 and the
// list's size.
void insertAt(QList<EffectInstance>& effects, qsizetype at, const QList<EffectInstance>& added)
{
    for (qsizetype i = 0; i < added.size(); ++i)
        effects.insert(at + i, added[i]);
}

QString plural(qsizetype n)
{
    return n == 1 ? QString() : QStringLiteral("s");
}

// One undo step for the change of the target clips, on their tracks.
EditResult commitLook(EditorDocument& model, const QString& label, const QList<Clip>& targets,
    const std::function<void(Project&)>& change)
{
    // The targets are copies, so their identifiers are what ties the edit's scope to the clips
    // inside the project.
    QSet<QUuid> ids;
    for (const Clip& c : targets)
        ids.insert(c.id);
    const EditResult result = model.edit(label, holdingClips(ids), change);
    showRefusal(model, result);
    return result;
}

// Takes the effects `removed` picks off every target clip with an effect `has` picks, in one undo
// step; the status names `what` and counts the clips.
EditResult removeLook(EditorDocument& model, bool everyClip, const QString& label, const QString& what,
    const std::function<bool(const EffectInstance&)>& has,
    const std::function<bool(const EffectInstance&)>& removed)
{
    const LookTargets targets = lookATargets(model, everyClip);
    // lookATargets has already shown this refusal, so it is only passed on.
    if (targets.clips.isEmpty())
        return targets.refusal;
    qsizetype n = 0;
    const EditResult result = commitLook(model, label, targets.clips, [&](Project& next) {
        for (const Clip& target : targets.clips) {
            // `has` decides which clips are touched and counted, `removed` what they lose. For
            // retouch the two differ: an effect known only by its preset ID goes along with the
            // others but does not select a clip by itself.
            if (!std::any_of(target.effects.begin(), target.effects.end(), has))
                continue;
            ++n;
            lookAUpdate(next, target.id, [&](Clip& c) { c.effects.removeIf(removed); });
        }
    });
    // commitLook has shown the refusal, and a status set here could hide it.
    if (result.refusedEdit())
        return result;
    model.setStatus(n > 0 ? QStringLiteral("Removed the %1 from %2 clip%3.").arg(what).arg(n).arg(plural(n))
                          : QStringLiteral("No %1 to remove.").arg(what));
    return result;
}

} // namespace

const QStringList& retouchPresetNames()
{
    static const QStringList names {QStringLiteral("Natural"), QStringLiteral("Soft Glow"),
        QStringLiteral("Studio Portrait"), QStringLiteral("Strong"), QStringLiteral("Skin Only"),
        QStringLiteral("Blemish Fix"), QStringLiteral("Eyes Only"), QStringLiteral("Teeth Only"),
        QStringLiteral("Slim Face"), QStringLiteral("Lip & Blush")};
    return names;
}

const QStringList& fillStyleNames()
{
    static const QStringList names {QStringLiteral("Blur Fill"), QStringLiteral("Blur Fill Dark"),
        QStringLiteral("Blur Fill Bright"), QStringLiteral("Mirror Fill"), QStringLiteral("Colour Fill")};
    return names;
}

EditResult applyRetouch(EditorDocument& model, const QString& name, bool everyClip)
{
    const Preset* preset = findPreset(QStringLiteral("Retouch"), name);
    if (!preset)
        return EditResult::unchanged();
    const LookTargets targets = lookATargets(model, everyClip);
    if (targets.clips.isEmpty())
        return targets.refusal;
    const EditResult result
        = commitLook(model, QStringLiteral("Retouch faces"), targets.clips, [&](Project& next) {
              for (const Clip& target : targets.clips)
                  lookAUpdate(next, target.id, [&](Clip& c) {
                      // The old retouch must be gone before the position is worked out and the new
                      // effects go in, or the clip would carry both.
                      removeRetouchFrom(c);
                      // With Auto Enhance and a fill on the clip, the new retouch lands at index 1
                      // and pushes the fill to 2, so the order holds even when the fill was added
                      // first.
                      const qsizetype at = insertionPoint(
                          c.effects, [](const EffectInstance& fx) { return fx.presetID == autoEnhance; });
                      insertAt(c.effects, at, preset->instances());
                  });
          });
    if (result.refusedEdit())
        return result;
    const qsizetype n = targets.clips.size();
    model.setStatus(n == 1 ? QStringLiteral("Added ") + name
                + QStringLiteral(" retouch. It follows every face in the clip; tune it in the clip's effects "
                                 "(no face = no change).")
                           : QStringLiteral("Added %1 retouch to %2 clips.").arg(name).arg(n));
    return result;
}

EditResult removeRetouch(EditorDocument& model, bool everyClip)
{
    return removeLook(model, everyClip, QStringLiteral("Remove retouch"), QStringLiteral("retouch"),
        isRetouchEngine, isRetouch);
}

// Works in two passes: the clips to fill are picked from the project as it stands, then one edit
// changes just those. The counts for the status come from the first pass.
EditResult fillBlackBars(EditorDocument& model, bool everyClip, const QString& style)
{
    const Preset* preset = findPreset(QStringLiteral("Frame"), style);
    if (!preset)
        return EditResult::unchanged();
    const LookTargets targets = lookATargets(model, everyClip);
    if (targets.clips.isEmpty())
        return targets.refusal;
    QList<QUuid> fill;
    qsizetype leftAlone = 0;
    for (const Clip& target : targets.clips) {
        const std::optional<MediaItem> media = model.project().mediaItem(target.mediaID);
        if (!media || !(media->size.width > 0) || !(media->size.height > 0))
            continue;
        if (!lookAShapeDiffers(model, target))
            continue;
        // Across the timeline, a clip that was moved, scaled, turned, masked or animated is
        // skipped and counted for the status. A single selected clip is filled whatever its
        // placement.
        if (everyClip && !lookAIsFullFramePlacement(target)) {
            ++leftAlone;
            continue;
        }
        fill.append(target.id);
    }
    const qsizetype filled = fill.size();
    // The scope covers all targets, not just the clips to fill, and the edit is attempted even
    // when none needs filling, so a refusal takes precedence over the sentences below.
    const EditResult result
        = commitLook(model, QStringLiteral("Fill the black bars"), targets.clips, [&](Project& next) {
              for (const QUuid& id : fill)
                  lookAUpdate(next, id, [&](Clip& c) {
                      // An older fill is found by engine, whichever preset it came from, so styles
                      // on that engine replace each other.
                      c.effects.removeIf([](const EffectInstance& fx) { return fx.engine == blurFill; });
                      // Skips Auto Enhance and retouch at the head of the list: for enhance,
                      // retouch, colour the fill goes in at 2.
                      const qsizetype at = insertionPoint(c.effects, [](const EffectInstance& fx) {
                          return fx.presetID == autoEnhance || isRetouchEngine(fx);
                      });
                      insertAt(c.effects, at, preset->instances());
                  });
          });
    if (result.refusedEdit())
        return result;
    if (!everyClip && filled == 0) {
        model.setStatus(
            QStringLiteral("This clip already fills the frame, so there are no black bars to fill."));
        return result;
    }
    QString text = filled > 0
        ? QStringLiteral(
            "Filled the black bars on %1 clip%2. Change the blur or darkness in the clip's effects.")
              .arg(filled)
              .arg(plural(filled))
        : QStringLiteral("No clips with black bars found.");
    // The verb and pronoun follow the count: 1 gives "1 clip was left alone because you've moved
    // or resized it", 3 gives "3 clips were" and "them".
    if (leftAlone > 0)
        text += QStringLiteral(" %1 clip%2 left alone because you've moved or resized %3.")
                    .arg(leftAlone)
                    .arg(leftAlone == 1 ? QStringLiteral(" was") : QStringLiteral("s were"))
                    .arg(leftAlone == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    model.setStatus(text);
    return result;
}

EditResult removeBlurFill(EditorDocument& model, bool everyClip)
{
    // One test serves both to select and to remove, so the clips counted are exactly those that
    // lose an effect.
    const auto isFill = [](const EffectInstance& fx) { return fx.engine == blurFill; };
    return removeLook(
        model, everyClip, QStringLiteral("Remove the fill"), QStringLiteral("fill"), isFill, isFill);
}

} // namespace tx
