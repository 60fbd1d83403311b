#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

/// A packer whose bin never grows, so an image stays where it was put.
///
/// It cuts its bin as a `PackNode` tree does, to the same places, with the tree's nodes kept side
/// by side in one array: packing allocates nothing once the array has grown, and emptying the bin
/// frees nothing. An image's area can also be given back alone, for later images to take.
class FixedPacker final : public PackerBase {
public:
    FixedPacker(unsigned int width, unsigned int height);

    void reset() override;

    /// Returns the all-zero rectangle for an image that does not fit. The rectangle is good until
    /// the next call.
    const base::toolkit::RectangleI& pack(const base::toolkit::SizeU& size) override;

    /// Whether `pack` would find room for the image now.
    bool hasRoomFor(const base::toolkit::SizeU& size) const;

    /// Gives back the area that `pack` returned, padding included, for later images. The two
    /// halves of a cut are one area again once neither holds anything.
    void release(const base::toolkit::RectangleI& area);

private:
    static constexpr std::uint32_t kNone = 0;  ///< The root is nobody's child.

    /// An area of the bin: free, taken, or cut in two, whose halves follow each other in `_nodes`.
    struct Node {
        base::toolkit::RectangleI rect;
        /// The greatest measures among the free leaves below; as `PackNode` keeps them, -1 where
        /// there are none.
        int roomWidth = 0;
        int roomHeight = 0;
        int roomShorterSide = 0;
        std::uint32_t firstChild = kNone;

        explicit Node(const base::toolkit::RectangleI& area);
        bool mayHold(const base::toolkit::SizeU& size) const {
            return std::cmp_less_equal(size.width, roomWidth) &&
                   std::cmp_less_equal(size.height, roomHeight) &&
                   std::cmp_less_equal(std::min(size.width, size.height), roomShorterSide);
        }
    };

    static constexpr std::uint32_t kNoLeaf = std::numeric_limits<std::uint32_t>::max();

    struct Fit {
        std::uint32_t leaf = kNoLeaf;
        std::pair<int, int> over;  ///< What is left over, on the shorter side and on the longer.
    };

    /// The node that now holds the image, or `kNone`: what `PackNode::insert` does, node for node.
    std::uint32_t _insert(std::uint32_t index, const base::toolkit::SizeU& size);
    void _split(std::uint32_t index, const base::toolkit::SizeU& size);
    bool _hasRoomFor(std::uint32_t index, const base::toolkit::SizeU& size) const;
    /// `_insert` into the free leaf that the image fits best, once images have been released.
    std::uint32_t _insertClosely(const base::toolkit::SizeU& size);
    /// The free leaf below the node that holds the image with the least left over, if better than
    /// `best`.
    void _findBest(std::uint32_t index, const base::toolkit::SizeU& size, Fit& best) const;
    /// `_insert` into the leaf whose top left corner is the point.
    std::uint32_t _insertAt(std::uint32_t index, int x, int y, const base::toolkit::SizeU& size);
    /// Frees the taken leaf below the node that holds the point; whether the node is now a free
    /// leaf.
    bool _release(std::uint32_t index, int x, int y);

    std::vector<Node> _nodes;
    /// Where the halves of cuts that were undone lie, to be taken again by the next cuts.
    std::vector<std::uint32_t> _spareHalves;
    bool _released = false;  ///< Whether anything was given back since the bin was emptied.
    base::toolkit::RectangleI _packed;
};

}  // namespace orvex::image::packer
