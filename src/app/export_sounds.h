// The two short sounds of the export queue, bundled as resources (":/sounds/Glass.wav" when an
// export is done, ":/sounds/Basso.wav" when one fails) and played through Qt Multimedia. Without a
// sound output device nothing is played and nothing fails. Main thread only.
#pragma once

#include <QString>

namespace tx {

class ExportSounds {
public:
    // Plays the named sound once; an unknown name or a missing device plays nothing.
    static void play(const QString& name);
    // The resource path of a sound.
    static QString resource(const QString& name);
};

} // namespace tx
