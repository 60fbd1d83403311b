#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "base/concurrency/Spinlock.h"

namespace orvex::base::concurrency {

/// A first-in, first-out queue that any thread may use.
template <class T>
class AtomicQueue {
public:
    ~AtomicQueue() { clear(); }

    void push(T element) {
        const std::lock_guard guard(_lock);
        _elements.push_back(std::move(element));
    }

    /// Takes the oldest element. An empty queue gives `T{}`, whatever `size` said a moment ago.
    T pop() {
        const std::lock_guard guard(_lock);
        if (_elements.empty()) {
            return T{};
        }
        T front = std::move(_elements.front());
        _elements.pop_front();
        return front;
    }

    std::size_t size() const {
        const std::lock_guard guard(_lock);
        return _elements.size();
    }

    /// Drops the elements there are now, oldest first and outside the lock: their destructors may
    /// use the queue. It allocates nothing, so that a worker can stop while memory is short.
    void clear() {
        std::size_t count = size();
        while (count-- > 0) {
            static_cast<void>(pop());  // Destroyed here, outside the lock.
        }
    }

private:
    mutable Spinlock _lock;
    std::deque<T> _elements;
};

/// The same queue, under the name that pools of handles use.
template <class T>
using AtomicDeque = AtomicQueue<T>;

}  // namespace orvex::base::concurrency
