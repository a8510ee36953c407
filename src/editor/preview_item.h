// What the composition builder hands to the preview player: opaque to the editor model, which only
// passes it from one to the other. The application wraps the media layer's PlayerItem in it.
#pragma once

namespace tx {

class PreviewItem {
public:
    virtual ~PreviewItem() = default;
};

} // namespace tx
