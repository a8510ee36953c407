// Freeing large values off the main thread. A discarded undo history holds whole projects, and
// letting go of the last reference to a quarter of a million clips takes the main thread tens of
// milliseconds; one worker thread drops what it is handed instead, in the order it was handed.
#pragma once

#include <memory>

namespace tx::DropQueue {

// Any thread: drops `value` on the worker. The caller hands over its own reference and keeps no
// other; what is still shared elsewhere is freed wherever its last holder lets go. The value's
// destructor must be safe on any thread: plain values and Qt's implicitly shared containers are,
// QObjects and other thread-bound objects are not.
void drop(std::shared_ptr<const void> value);

// Waits until everything handed over before the call has been dropped (tests, shutdown).
void flush();

} // namespace tx::DropQueue
