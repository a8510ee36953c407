// The editor's opaque preview item around the media layer's player item.
#pragma once

#include "editor/preview_item.h"

#include <memory>

namespace tx {

class PlayerItem;

class MediaPreviewItem : public PreviewItem {
public:
    explicit MediaPreviewItem(std::shared_ptr<PlayerItem> item)
        : item_(std::move(item))
    {
    }
    const std::shared_ptr<PlayerItem>& item() const { return item_; }

private:
    std::shared_ptr<PlayerItem> item_;
};

} // namespace tx
