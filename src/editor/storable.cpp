#include "editor/storable.h"

#include "model/document_json.h"
#include "model/track.h"

namespace tx {

namespace {
// The codec itself is the judge, so no numeric field of the document can be missed.
template <class T> bool writable(const T& value)
{
    try {
        (void)toJson(value);
        return true;
    } catch (const JsonError&) {
        return false;
    }
}
} // namespace

bool storable(const Clip& clip)
{
    return writable(clip);
}

bool storable(const Track& track, const Track& before)
{
    Track settings = track;
    settings.clips.clear();
    if (!writable(settings))
        return false;
    for (qsizetype i = 0; i < track.clips.size(); ++i)
        if (!(i < before.clips.size() && track.clips[i] == before.clips[i]) && !writable(track.clips[i]))
            return false;
    return true;
}

} // namespace tx
