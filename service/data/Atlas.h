#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "service/data/Feature.h"

namespace orvex::service {

/// All the features that the service knows, tidied and indexed by place. Immutable, so any thread
/// may ask it.
class Atlas {
public:
    /// Winds rings the right way round and joins the lines that continue each other.
    explicit Atlas(std::vector<Feature> features);

    /// The features that `level` shows and that may touch `box`, in drawing order.
    std::vector<const Feature*> find(const Box& box, int level) const;

    /// The middle of where the features are dense.
    Point centre() const { return _centre; }

    /// Differs between two sets of features.
    std::uint64_t fingerprint() const { return _fingerprint; }

private:
    struct Entry {
        Box bounds;
        const Feature* feature = nullptr;
    };

    /// Over a run of `_entries`. The halves of node n are the nodes 2n + 1 and 2n + 2.
    struct Node {
        Box bounds;
        int firstLevel = 0;
    };

    void _index(std::size_t node, std::span<Entry> entries);
    void _find(std::size_t node, std::span<const Entry> entries, const Box& box, int level,
               std::vector<const Feature*>& found) const;

    std::vector<Feature> _features;  ///< Never resized, and a move keeps its storage.
    std::vector<Entry> _entries;
    std::vector<Node> _nodes;
    Point _centre;
    std::uint64_t _fingerprint = 0;
};

}  // namespace orvex::service
