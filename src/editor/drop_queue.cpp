#include "editor/drop_queue.h"

#include "model/serial_queue.h"

namespace tx::DropQueue {

namespace {

SerialQueue& worker()
{
    // Lives to the end of the process; its destructor still drops whatever was handed over.
    static SerialQueue queue("tx drop");
    return queue;
}

} // namespace

void drop(std::shared_ptr<const void> value)
{
    if (!value)
        return;
    // Released inside the job, so the value is gone before a later flush() returns.
    worker().async([value = std::move(value)]() mutable { value.reset(); });
}

void flush()
{
    worker().sync([] {});
}

} // namespace tx::DropQueue
