#pragma once

#include <memory>
#include <span>
#include <vector>

namespace orvex::scene::traverser {

/// A list of shared objects that is refilled every frame, mostly with what it held before.
///
/// `rewind` leaves the old entries in their slots, so that adding the same object at the same
/// place again costs a comparison instead of two atomic operations. An entry that is not added
/// again is let go by the following `rewind`.
template <class T>
class FrameList {
public:
    void add(const std::shared_ptr<T>& item) {
        if (_size == _slots.size()) {
            _slots.push_back(item);
        } else if (_slots[_size] != item) {
            _slots[_size] = item;
        }
        ++_size;
    }

    void rewind() {
        _slots.resize(_size);
        _size = 0;
    }

    /// Lets go of every entry at once.
    void clear() {
        _slots.clear();
        _size = 0;
    }

    std::span<const std::shared_ptr<T>> items() const { return {_slots.data(), _size}; }
    std::span<std::shared_ptr<T>> items() { return {_slots.data(), _size}; }
    std::size_t size() const { return _size; }

private:
    std::vector<std::shared_ptr<T>> _slots;
    std::size_t _size = 0;
};

}  // namespace orvex::scene::traverser
