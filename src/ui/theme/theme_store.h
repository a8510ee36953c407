// The user's own themes, in the order the theme pickers list them after the built-in looks.
// One shared store for the process. This holds the list in memory; reading and writing the themes
// file belongs to the settings window's theme maker. Main thread only.
#pragma once

#include "ui/theme/custom_theme.h"

#include <QList>

namespace tx {

class ThemeStore {
public:
    static ThemeStore& shared();

    const QList<CustomTheme>& customs() const { return customs_; }
    void setCustoms(QList<CustomTheme> customs) { customs_ = std::move(customs); }

private:
    QList<CustomTheme> customs_;
};

} // namespace tx
