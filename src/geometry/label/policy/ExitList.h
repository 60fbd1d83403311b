#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/label/LabelFwd.h"

namespace orvex::geometry::label::policy {

/// The stand-ins whose exits are running, oldest first. A label that leaves again before its exit
/// has ended has the same stand-in, which is listed once.
class ExitList {
public:
    /// Lists nothing where memory is too short to list it whole.
    void add(std::shared_ptr<ILabel> label) {
        _labels.reserve(_labels.size() + 1);
        if (_members.insert(label.get()).second) {
            _labels.push_back(std::move(label));
        }
    }

    /// Calls `step` with each label, in order, and drops those for which it answers false. Where
    /// a step throws, the walk ends there: the labels from that one on stay listed, as they were.
    void advance(auto step) {
        std::size_t kept = 0;
        std::size_t next = 0;
        const auto keep = [&] {
            if (kept != next) {
                _labels[kept] = std::move(_labels[next]);
            }
            ++kept;
        };
        try {
            for (; next < _labels.size(); ++next) {
                ILabel* const label = _labels[next].get();
                if (step(label) || _members.erase(label) == 0) {
                    keep();
                }
            }
        } catch (...) {
            for (; next < _labels.size(); ++next) {
                keep();
            }
            _labels.erase(_labels.begin() + static_cast<std::ptrdiff_t>(kept), _labels.end());
            throw;
        }
        _labels.erase(_labels.begin() + static_cast<std::ptrdiff_t>(kept), _labels.end());
    }

    void clear() {
        _labels.clear();
        _members.clear();
    }

    bool empty() const { return _labels.empty(); }
    bool contains(const ILabel* label) const { return _members.contains(label); }
    auto begin() const { return _labels.begin(); }
    auto end() const { return _labels.end(); }

private:
    std::vector<std::shared_ptr<ILabel>> _labels;
    std::unordered_set<const ILabel*> _members;
};

}  // namespace orvex::geometry::label::policy
