#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace orvex::geometry::polygon::processing::detail {

/// Hands out objects that never move, and takes them all back at once.
template <class Object>
class ObjectPool {
    static_assert(std::is_trivially_destructible_v<Object>);

public:
    Object* create() {
        if (_count == _blocks.size() * kBlockSize) {
            _blocks.push_back(std::make_unique<Block>());
        }
        Object& slot = (*_blocks[_count / kBlockSize])[_count % kBlockSize];
        ++_count;
        return std::construct_at(&slot);
    }

    /// Ends every object and keeps the memory for the next ones.
    void reset() { _count = 0; }

private:
    static constexpr std::size_t kBlockSize = 512;
    using Block = std::array<Object, kBlockSize>;

    std::vector<std::unique_ptr<Block>> _blocks;
    std::size_t _count = 0;
};

}  // namespace orvex::geometry::polygon::processing::detail
