// What the composition builder hands to the preview player: opaque to the editor model, which only
// passes it from one to the other.
#pragma once

namespace tx {

class PlayerItem {
public:
    virtual ~PlayerItem() = default;
};

} // namespace tx
