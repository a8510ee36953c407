#include "tools/looks/look_commands.h"

#include "editor/editor_model.h"
#include "presets/library.h"
#include "tools/looks/look_targets.h"

namespace tx {

namespace {

const QString autoEnhance = QStringLiteral("auto.enhance");
const QString blurFill = QStringLiteral("blurfill");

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
    qsizetype i = 0;
    while (i < effects.size() && before(effects[i]))
        ++i;
    return i;
}

void insertAt(QList<EffectInstance>& effects, qsizetype at, const QList<EffectInstance>& added)
{
    for (qsizetype i = 0; i < added.size(); ++i)
        effects.insert(at + i, added[i]);
}

QString plural(qsizetype n)
{
    return n == 1 ? QString() : QStringLiteral("s");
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

void applyRetouch(EditorModel& model, const QString& name, bool everyClip)
{
    const Preset* preset = findPreset(QStringLiteral("Retouch"), name);
    if (!preset)
        return;
    const std::optional<QList<Clip>> targets = lookATargets(model, everyClip);
    if (!targets)
        return;
    Project next = model.project();
    for (const Clip& target : *targets)
        lookAUpdate(next, target.id, [&](Clip& c) {
            removeRetouchFrom(c);
            const qsizetype at = insertionPoint(
                c.effects, [](const EffectInstance& fx) { return fx.presetID == autoEnhance; });
            insertAt(c.effects, at, preset->instances());
        });
    model.setProject(std::move(next), QStringLiteral("Retouch faces"));
    const qsizetype n = targets->size();
    model.setStatus(n == 1 ? QStringLiteral("Added ") + name
                + QStringLiteral(" retouch. It follows every face in the clip; tune it in the clip's effects "
                                 "(no face = no change).")
                           : QStringLiteral("Added %1 retouch to %2 clips.").arg(name).arg(n));
}

void removeRetouch(EditorModel& model, bool everyClip)
{
    const std::optional<QList<Clip>> targets = lookATargets(model, everyClip);
    if (!targets)
        return;
    Project next = model.project();
    qsizetype n = 0;
    for (const Clip& target : *targets) {
        if (!std::any_of(target.effects.begin(), target.effects.end(), isRetouchEngine))
            continue;
        ++n;
        lookAUpdate(next, target.id, removeRetouchFrom);
    }
    model.setProject(std::move(next), QStringLiteral("Remove retouch"));
    model.setStatus(n > 0 ? QStringLiteral("Removed the retouch from %1 clip%2.").arg(n).arg(plural(n))
                          : QStringLiteral("No retouch to remove."));
}

void fillBlackBars(EditorModel& model, bool everyClip, const QString& style)
{
    const Preset* preset = findPreset(QStringLiteral("Frame"), style);
    if (!preset)
        return;
    const std::optional<QList<Clip>> targets = lookATargets(model, everyClip);
    if (!targets)
        return;
    Project next = model.project();
    qsizetype filled = 0, leftAlone = 0;
    for (const Clip& target : *targets) {
        const std::optional<MediaItem> media = model.project().mediaItem(target.mediaID);
        if (!media || !(media->size.width > 0) || !(media->size.height > 0))
            continue;
        if (!lookAShapeDiffers(model, target))
            continue;
        if (everyClip && !lookAIsFullFramePlacement(target)) {
            ++leftAlone;
            continue;
        }
        lookAUpdate(next, target.id, [&](Clip& c) {
            c.effects.removeIf([](const EffectInstance& fx) { return fx.engine == blurFill; });
            const qsizetype at = insertionPoint(c.effects,
                [](const EffectInstance& fx) { return fx.presetID == autoEnhance || isRetouchEngine(fx); });
            insertAt(c.effects, at, preset->instances());
        });
        ++filled;
    }
    model.setProject(std::move(next), QStringLiteral("Fill the black bars"));
    if (!everyClip && filled == 0) {
        model.setStatus(
            QStringLiteral("This clip already fills the frame, so there are no black bars to fill."));
        return;
    }
    QString text = filled > 0
        ? QStringLiteral(
            "Filled the black bars on %1 clip%2. Change the blur or darkness in the clip's effects.")
              .arg(filled)
              .arg(plural(filled))
        : QStringLiteral("No clips with black bars found.");
    if (leftAlone > 0)
        text += QStringLiteral(" %1 clip%2 left alone because you've moved or resized %3.")
                    .arg(leftAlone)
                    .arg(leftAlone == 1 ? QStringLiteral(" was") : QStringLiteral("s were"))
                    .arg(leftAlone == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    model.setStatus(text);
}

void removeBlurFill(EditorModel& model, bool everyClip)
{
    const std::optional<QList<Clip>> targets = lookATargets(model, everyClip);
    if (!targets)
        return;
    Project next = model.project();
    qsizetype n = 0;
    const auto isFill = [](const EffectInstance& fx) { return fx.engine == blurFill; };
    for (const Clip& target : *targets) {
        if (!std::any_of(target.effects.begin(), target.effects.end(), isFill))
            continue;
        ++n;
        lookAUpdate(next, target.id, [&](Clip& c) { c.effects.removeIf(isFill); });
    }
    model.setProject(std::move(next), QStringLiteral("Remove the fill"));
    model.setStatus(n > 0 ? QStringLiteral("Removed the fill from %1 clip%2.").arg(n).arg(plural(n))
                          : QStringLiteral("No fill to remove."));
}

} // namespace tx
