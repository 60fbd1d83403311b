#pragma once

#include <optional>
#include <vector>

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

/// A packer that grows its bin by powers of two until everything fits. Growing moves the earlier
/// images, so read their places from `getRects` when the last one is in.
class FlexiblePacker final : public PackerBase {
public:
    /// `expectedCount` is a hint of how many images will come.
    FlexiblePacker(unsigned int width, unsigned int height, unsigned int expectedCount = 0);

    void reset() override;

    /// Throws `std::length_error` if a side of the bin would pass 2^30.
    const base::toolkit::RectangleI& pack(const base::toolkit::SizeU& size) override;

    /// The smallest power of two that is not below `value`; 2 for 0.
    static unsigned int _getPowerNumber(unsigned int value);

private:
    base::toolkit::SizeU _grownFor(const base::toolkit::SizeU& padded) const;
    base::toolkit::SizeU _grownAlongShorterSide(const base::toolkit::SizeU& padded) const;

    /// Packs the earlier images into a new bin, and returns the first that finds no room in it.
    std::optional<base::toolkit::SizeU> _repackInto(const base::toolkit::SizeU& bin);

    std::vector<base::toolkit::SizeU> _paddedSizes;
};

}  // namespace orvex::image::packer
