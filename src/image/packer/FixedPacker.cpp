#include "image/packer/FixedPacker.h"

#include "image/packer/PackNode.h"

namespace orvex::image::packer {

const base::toolkit::RectangleI& FixedPacker::pack(const base::toolkit::SizeU& size) {
    const PackNode* node = _root->insert(_padded(size));
    return node ? node->getRect() : base::toolkit::RectangleI::Zero();
}

}  // namespace orvex::image::packer
