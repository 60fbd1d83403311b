#pragma once

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

/// A packer whose bin never grows, so an image stays where it was put.
class FixedPacker final : public PackerBase {
public:
    FixedPacker(unsigned int width, unsigned int height) : PackerBase(width, height) {}

    /// Returns the all-zero rectangle for an image that does not fit.
    const base::toolkit::RectangleI& pack(const base::toolkit::SizeU& size) override;
};

}  // namespace orvex::image::packer
