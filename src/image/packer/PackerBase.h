#pragma once

#include <memory>
#include <vector>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"

namespace orvex::image::packer {

class PackNode;

/// Places images side by side in a bin so that they can share a texture. For one thread at a time.
class PackerBase : public base::object::ObjectBase<base::object::IObject> {
public:
    PackerBase(const PackerBase&) = delete;
    PackerBase& operator=(const PackerBase&) = delete;

    /// Empties the bin and gives it its first size again.
    virtual void reset();

    /// Places an image and returns its area, padding included.
    virtual const base::toolkit::RectangleI& pack(const base::toolkit::SizeU& size) = 0;

    std::shared_ptr<PackNode> createPackNode(const base::toolkit::RectangleI& rect);

    /// The bin as it is now.
    unsigned int getWidth() const { return getSize().width; }
    unsigned int getHeight() const { return getSize().height; }
    base::toolkit::SizeU getSize() const;

    /// Where the images are now, in packing order and without padding. Only a flexible packer keeps
    /// this record.
    std::vector<base::toolkit::RectangleI>& getRects() { return _rects; }

    /// The margin kept free on each side of every image.
    void setPadding(unsigned int padding) { _padding = padding; }

protected:
    PackerBase(unsigned int width, unsigned int height);

    void _replaceRoot(const base::toolkit::SizeU& size);
    base::toolkit::SizeU _padded(const base::toolkit::SizeU& size) const;
    base::toolkit::RectangleI _unpadded(const base::toolkit::RectangleI& rect) const;

    std::shared_ptr<PackNode> _root;
    std::vector<base::toolkit::RectangleI> _rects;

private:
    base::toolkit::SizeU _initialSize;
    unsigned int _padding = 0;
};

}  // namespace orvex::image::packer
