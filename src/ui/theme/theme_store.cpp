#include "ui/theme/theme_store.h"

namespace tx {

ThemeStore& ThemeStore::shared()
{
    static ThemeStore store;
    return store;
}

} // namespace tx
