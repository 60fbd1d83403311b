#include "geometry/label/policy/sort/LabelSorter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/object/ObjectBase.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/policy/PolicyData.h"
#include "math/Truncate.h"

namespace orvex::geometry::label::policy::sort {

namespace {

/// The greater `rank` comes first, and within a rank the lesser `column`.
struct SortKey {
    std::int64_t rank = 0;
    float column = 0.0f;
};

/// Sorts the keys, which lie side by side, and then the candidates; both keep their storage.
///
/// Each key becomes one unsigned number that orders as the key does, with the order of arrival in
/// its lowest bits. Many are sorted a byte at a time from the least significant, which keeps equals
/// in their order: the cost of each candidate then does not grow with their number, and the bytes
/// that all keys share are passed over.
template <SortKey (*keyOf)(const Candidate&)>
class KeySorter final : public base::object::ObjectBase<ILabelSorter> {
public:
    void sort(std::vector<Candidate>* candidates) override {
        if (!_makeKeys(*candidates)) {
            _sortByComparison(*candidates);
        } else if (candidates->size() < kFewestForBytes) {
            std::sort(_keys.begin(), _keys.end());
        } else {
            _sortByBytes();
        }
        _sorted.clear();
        for (const Key key : _keys) {
            _sorted.push_back((*candidates)[static_cast<std::uint32_t>(key)]);
        }
        candidates->swap(_sorted);
    }

private:
    /// From the highest bits: the rank turned about, the column, the order of arrival.
    using Key = unsigned __int128;

    /// Below this many, comparing is quicker than counting.
    static constexpr std::size_t kFewestForBytes = 256;
    static constexpr int kByteValues = 256;
    /// The bytes above those of the arrival, which is in order already.
    static constexpr int kFirstByte = 4;
    static constexpr int kBytes = 16;

    static int _byte(Key key, int byte) { return static_cast<int>((key >> (8 * byte)) & 0xFF); }

    /// False where a column is not a number, which orders nothing.
    bool _makeKeys(const std::vector<Candidate>& candidates) {
        _keys.clear();
        for (const Candidate& candidate : candidates) {
            const SortKey key = keyOf(candidate);
            if (std::isnan(key.column)) {
                return false;
            }
            // Flipping the sign bit orders ranks as unsigned numbers, and turning them about puts
            // the greater first. A negative column has all its bits turned about, so that the
            // greater magnitude comes first, and a positive one its sign bit; adding zero makes
            // -0 the same as 0, as they compare.
            const auto rank = ~(std::bit_cast<std::uint64_t>(key.rank) ^ (std::uint64_t{1} << 63));
            const auto bits = std::bit_cast<std::uint32_t>(key.column + 0.0f);
            const std::uint32_t column = bits >> 31 ? ~bits : bits | (std::uint32_t{1} << 31);
            _keys.push_back(Key{rank} << 64 | Key{column} << 32 | _keys.size());
        }
        return true;
    }

    void _sortByBytes() {
        Key differing = 0;
        for (const Key key : _keys) {
            differing |= key ^ _keys.front();
        }
        _spare.resize(_keys.size());
        for (int byte = kFirstByte; byte < kBytes; ++byte) {
            if (_byte(differing, byte) != 0) {
                _sortByByte(byte);
            }
        }
    }

    /// Moves the keys to where their byte puts them, equals in the order in which they were.
    void _sortByByte(int byte) {
        std::array<std::uint32_t, kByteValues> starts{};
        for (const Key key : _keys) {
            ++starts[_byte(key, byte)];
        }
        std::uint32_t start = 0;
        for (std::uint32_t& count : starts) {
            start += std::exchange(count, start);
        }
        for (const Key key : _keys) {
            _spare[starts[_byte(key, byte)]++] = key;
        }
        _keys.swap(_spare);
    }

    /// What a column that is not a number leaves: the comparison that the keys had before.
    void _sortByComparison(const std::vector<Candidate>& candidates) {
        _entries.clear();
        for (const Candidate& candidate : candidates) {
            const SortKey key = keyOf(candidate);
            _entries.push_back({key.rank, key.column, static_cast<std::uint32_t>(_entries.size())});
        }
        std::sort(_entries.begin(), _entries.end());
        _keys.clear();
        for (const Entry& entry : _entries) {
            _keys.push_back(entry.arrival);
        }
    }

    struct Entry {
        std::int64_t rank;
        float column;
        std::uint32_t arrival;

        bool operator<(const Entry& other) const {
            if (rank != other.rank) {
                return rank > other.rank;
            }
            return column != other.column ? column < other.column : arrival < other.arrival;
        }
    };

    std::vector<Key> _keys;
    std::vector<Key> _spare;
    std::vector<Entry> _entries;
    std::vector<Candidate> _sorted;
};

SortKey byScore(const Candidate& candidate) {
    return {.rank = candidate.score};
}

SortKey byPixelRow(const Candidate& candidate) {
    const math::Vector2f& position = candidate.screenPosition;
    return {.rank = math::truncateTo<int>(position.y), .column = position.x};
}

using HighPriorityRankSorter = KeySorter<byScore>;
using ShortestDistanceFromLeftBottomSorter = KeySorter<byPixelRow>;

}  // namespace

std::shared_ptr<ILabelSorter> LabelSorterFactory::CreateLabelSorter(const PolicyData& policy) {
    if (policy.sortType == SortType::ShortestDistanceFromLeftBottom) {
        return std::make_shared<ShortestDistanceFromLeftBottomSorter>();
    }
    return std::make_shared<HighPriorityRankSorter>();
}

}  // namespace orvex::geometry::label::policy::sort
