/*
 * Turns posts into a signal; the shared hub is created on first use and never deleted.
 */
#include "ui/window/notifications.h"

namespace tx {

Notifications& Notifications::shared()
{
    static Notifications* hub = new Notifications;
    return *hub;
}

void Notifications::post(const QString& name, const QVariant& object)
{
    emit posted(name, object);
}

} // namespace tx
