#pragma once

#include <memory>

#include "app/api/gui/component/GuiComponentBase.h"

namespace orvex::app::api::gui::component {

/// A picture stretched over its area. It may hold one child, drawn on top of it; it then measures
/// its child's footprint plus its static size. Frame thread only.
class Bitmap : public GuiComponentBase {
public:
    Bitmap(GuiBase* owner, std::string id);

    /// A null image is ignored.
    virtual void setImage(const Image& image);
    virtual const Image& getImage() const { return _bitmap; }
    virtual void setChild(const std::shared_ptr<GuiComponentBase>& child);
    virtual void setFlipY(bool flip) { _flipY = flip; }
    virtual bool getFlipY() const { return _flipY; }

protected:
    void _doShow() override {}
    void _doHide() override {}
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;

    bool _flipY = false;
};

/// A picture whose corners keep their size and whose edges and centre stretch: nine quads. It is
/// never smaller than its image, and grows around its child.
class NinePatchBitmap : public Bitmap {
public:
    NinePatchBitmap(GuiBase* owner, std::string id);

    /// `margin` in image pixels.
    virtual void setImageStaticMargin(const base::toolkit::SizeU& size, const Margin& margin);

    /// Without a margin given, a third of the image on each side is fixed.
    void setImage(const Image& image) override;

protected:
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;

    Margin _staticMargin = Margin::Zero();
    /// What the quads are built with; a button state may replace it.
    Margin _geometryMargin = Margin::Zero();
    float _staticWidth = 0.0f;
    float _staticHeight = 0.0f;
    float _stretchWidth = 0.0f;
    float _stretchHeight = 0.0f;
};

/// The same along the horizontal axis only: three quads.
class ThreePatchBitmap : public Bitmap {
public:
    ThreePatchBitmap(GuiBase* owner, std::string id);

    /// Only the left and right of `margin` count.
    virtual void setImageStaticMargin(const base::toolkit::SizeU& size, const Margin& margin);
    void setImage(const Image& image) override;

protected:
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;

    float _left = 0.0f;
    float _right = 0.0f;
    float _staticWidth = 0.0f;
    float _stretchWidth = 0.0f;
    float _height = 0.0f;
};

}  // namespace orvex::app::api::gui::component
