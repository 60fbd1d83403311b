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
    /// The greatest measures among the free leaves of a subtree; a search skips one that has too
    /// little. Without the shorter side, one wide sliver and one tall one would look like room.
    struct Room {
        static Room Of(const base::toolkit::RectangleI& rect);
        static Room Greatest(const Room& a, const Room& b);
        bool mayHold(const base::toolkit::SizeU& size) const;

        /// Less than even an empty image needs.
        static constexpr int kNone = -1;

        int width = kNone;
        int height = kNone;
        int shorterSide = kNone;
    };

    void _split(const base::toolkit::SizeU& size);

    std::array<std::shared_ptr<PackNode>, 2> _children;
    PackerBase* _packer = nullptr;
    base::toolkit::RectangleI _rect;
    Room _room;
    bool _isLeaf = true;
    bool _hasImage = false;
};

}  // namespace orvex::image::packer
