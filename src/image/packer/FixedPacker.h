#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

/// A packer whose bin never grows, so an image stays where it was put.
///
/// It cuts its bin as a `PackNode` tree does, to the same places, with the tree's nodes kept side
/// by side in one array: packing allocates nothing once the array has grown, and emptying the bin
/// frees nothing.
class FixedPacker final : public PackerBase {
public:
    FixedPacker(unsigned int width, unsigned int height);

    void reset() override;

    /// Returns the all-zero rectangle for an image that does not fit. The rectangle is good until
    /// the next call.
    const base::toolkit::RectangleI& pack(const base::toolkit::SizeU& size) override;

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

    /// The node that now holds the image, or `kNone`: what `PackNode::insert` does, node for node.
    std::uint32_t _insert(std::uint32_t index, const base::toolkit::SizeU& size);
    void _split(std::uint32_t index, const base::toolkit::SizeU& size);

    std::vector<Node> _nodes;
    base::toolkit::RectangleI _packed;
};

}  // namespace orvex::image::packer
