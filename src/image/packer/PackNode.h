#pragma once

#include <array>
#include <memory>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"

namespace orvex::image::packer {

class PackerBase;

/// An area of a packer's bin: free, taken by one image, or cut in two.
class PackNode : public base::object::ObjectBase<base::object::IObject> {
public:
    explicit PackNode(const base::toolkit::RectangleI& rect) { initialize(rect); }

    /// The packer makes this node's children, and outlives it.
    void setPacker(PackerBase* packer) { _packer = packer; }

    /// Makes this a free leaf over `rect`.
    void initialize(const base::toolkit::RectangleI& rect);

    /// Cuts the first free leaf that is large enough down to `size` and returns it, or returns
    /// null.
    PackNode* insert(const base::toolkit::SizeU& size);

    const base::toolkit::RectangleI& getRect() const { return _rect; }
    bool isLeaf() const { return _isLeaf; }
    bool hasImage() const { return _hasImage; }

    /// Drops the subtree; the node takes no further image.
    void _doremoveReference();

private:
    /// Less than even an empty image needs.
    static constexpr int kNoRoom = -1;

    bool _mayHold(const base::toolkit::SizeU& size) const;
    void _split(const base::toolkit::SizeU& size);

    std::array<std::shared_ptr<PackNode>, 2> _children;
    PackerBase* _packer = nullptr;
    base::toolkit::RectangleI _rect;
    /// The greatest width and the greatest height among the free leaves below. A search skips
    /// every subtree that has too little room.
    int _roomWidth = kNoRoom;
    int _roomHeight = kNoRoom;
    bool _isLeaf = true;
    bool _hasImage = false;
};

}  // namespace orvex::image::packer
