#pragma once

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
    void add(std::shared_ptr<ILabel> label) {
        if (_members.insert(label.get()).second) {
            _labels.push_back(std::move(label));
        }
    }

    /// Calls `step` with each label, in order, and drops those for which it answers false.
    void advance(auto step) {
        std::erase_if(_labels, [&](const std::shared_ptr<ILabel>& label) {
            return !step(label.get()) && _members.erase(label.get());
        });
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
