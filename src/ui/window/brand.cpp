#include "ui/window/brand.h"

#include <cassert>

namespace tx::Brand {

QUrl site()
{
    static const QUrl url = [] {
        QUrl u(QStringLiteral("https://kalmora.example/"), QUrl::StrictMode);
        assert(u.isValid()); // a constant: an invalid text is a programming error
        return u;
    }();
    return url;
}

QString domain()
{
    return site().host();
}

} // namespace tx::Brand
