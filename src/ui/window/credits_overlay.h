// The credits screen over the whole main window while the model's showCredits is on: the product
// line, the maker's page and a close key. Main thread only.
#pragma once

#include "ui/kit/panel.h"

#include <QUrl>
#include <functional>

namespace tx {

class CreditsOverlay : public Panel {
    Q_OBJECT
public:
    CreditsOverlay(const Look& look, std::function<void()> close, QWidget* parent = nullptr);
};

} // namespace tx
