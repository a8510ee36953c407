// The Quick keys of a clip's transform ("Fade in", "Fade out", "Picture-in-picture") as changes of
// one clip, shared by the inspector, which applies them to the selected clip, and by the replay of
// a recorded action, which applies them to every clip of the timeline. Plain functions; any
// thread.
#pragma once

#include "model/clip.h"

#include <QString>
#include <optional>

namespace tx {

struct ProjectSettings;

namespace QuickTransform {

enum class Key { fadeIn, fadeOut, pictureInPicture };

// The name a recorded step stores: "fadeIn", "fadeOut" or "pictureInPicture".
QString name(Key key);
std::optional<Key> fromName(const QString& name);

// Seconds of a Quick fade on a clip of that duration: a third of the clip, at most 1 s.
double fadeLength(double duration);
// A new opacity from 0 at the clip's start to 1 after the fade; earlier opacity keys are dropped.
Keyframed fadeIn(double duration);
// The opacity with a fade to 0 at the clip's end added (keys at 0 when it had none).
Keyframed fadeOut(Keyframed opacity, double duration);
// Scale 0.35 and the picture moved towards the top right of a frame width × height, unkeyed.
void pictureInPicture(ClipTransform& transform, double width, double height);
// The key's change on the clip, in a project of those settings (its current duration and keys).
void apply(Key key, Clip& clip, const ProjectSettings& settings);

} // namespace QuickTransform

} // namespace tx
