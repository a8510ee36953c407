// A number shared between the interface and the audio threads without a lock: a reader sees the
// old or the new value of the one word, never a mix.
#pragma once

#include <atomic>

namespace tx {

template <class T> class SharedCell {
public:
    explicit SharedCell(T value = T {})
        : value_(value)
    {
    }
    T value() const { return value_.load(std::memory_order_relaxed); }
    void setValue(T v) { value_.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

using SharedDouble = SharedCell<double>;
using SharedFloat = SharedCell<float>;

} // namespace tx
