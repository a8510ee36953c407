/*
 * Turns a Quick key into a change of one clip's transform. The fades work from the clip's duration
 * and replace only its opacity, while picture-in-picture works from the project's frame size and
 * replaces scale and position. A key's stored text comes from one switch, which the lookup by text
 * also uses.
 */
#include "editor/quick_transform.h"

#include "model/project_settings.h"

#include <algorithm>

namespace tx::QuickTransform {

QString name(Key key)
{
    switch (key) {
    case Key::fadeIn:
        return QStringLiteral("fadeIn");
    case Key::fadeOut:
        return QStringLiteral("fadeOut");
    case Key::pictureInPicture:
        break;
    }
    return QStringLiteral("pictureInPicture");
}

std::optional<Key> fromName(const QString& text)
{
    // Compares with name(), so both directions share one spelling; text that matches no key
    // exactly gives none.
    for (Key key : {Key::fadeIn, Key::fadeOut, Key::pictureInPicture})
        if (name(key) == text)
            return key;
    return std::nullopt;
}

double fadeLength(double duration)
{
    return std::min(duration / 3, 1.0);
}

Keyframed fadeIn(double duration)
{
    Keyframed k(1.0);
    k.setKey(0, 0);
    k.setKey(fadeLength(duration), 1);
    return k;
}

Keyframed fadeOut(Keyframed opacity, double duration)
{
    const double length = fadeLength(duration);
    if (opacity.keys.isEmpty())
        opacity.setKey(0, 1);
    // A 6 s clip without opacity keys ends with 1 at 0 s, 1 at 5 s and 0 at 6 s.
    opacity.setKey(std::max(0.0, duration - length), 1);
    opacity.setKey(duration, 0);
    return opacity;
}

void pictureInPicture(ClipTransform& transform, double width, double height)
{
    transform.scale = Keyframed(0.35);
    transform.x = Keyframed(0.3 * width);
    transform.y = Keyframed(0.28 * height);
}

void apply(Key key, Clip& clip, const ProjectSettings& settings)
{
    switch (key) {
    case Key::fadeIn:
        clip.transform.opacity = fadeIn(clip.duration);
        return;
    case Key::fadeOut:
        clip.transform.opacity = fadeOut(clip.transform.opacity, clip.duration);
        return;
    case Key::pictureInPicture:
        pictureInPicture(clip.transform, double(settings.width), double(settings.height));
        return;
    }
}

} // namespace tx::QuickTransform
