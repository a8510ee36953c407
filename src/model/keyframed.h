// An animatable real number of the project document: a base value plus keys. Key times are
// clip-local seconds (0 is the first frame of the clip that owns the value). Plain value; safe to
// read from render and audio threads while the main thread edits its own copy.
#pragma once

#include <QList>

namespace tx {

struct Keyframed {
    struct Key {
        double t = 0; // clip-local seconds
        double v = 0;
        bool smooth = true; // ease of the segment that starts here: smoothstep when true, else linear

        friend bool operator==(const Key&, const Key&) = default;
    };

    double value = 0; // the number while there are no keys
    QList<Key> keys; // kept sorted by t by the editing operations; evaluation does not rely on it

    Keyframed() = default;
    explicit Keyframed(double base)
        : value(base)
    {
    }

    // The number at clip-local time t; with one key or more the keys alone decide it.
    double at(double t) const;
    // Sets v at t: replaces the value of the first key closer than 0.02 s, else adds a smooth key.
    void setKey(double t, double v);
    // Removes every key closer than 0.05 s to t.
    void removeKey(double near);
    bool hasKey(double near) const;
    // A copy with every key time moved by d seconds (no clamping).
    Keyframed shifted(double d) const;

    friend bool operator==(const Keyframed&, const Keyframed&) = default;
};

} // namespace tx
