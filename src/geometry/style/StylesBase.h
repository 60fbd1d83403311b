#pragma once

#include <map>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/style/IStyles.h"

namespace orvex::geometry::style {

/// What all collections share; a kind adds how it lays its styles out and how they are sampled.
class StylesBase : public base::object::ObjectBase<IStyles> {
public:
    void addStyle(std::uint32_t id, std::shared_ptr<IStyle> style) override;
    void addPattern(std::shared_ptr<pattern::IPattern> pattern) override;
    void build() override;
    const math::Vector2f& getPixelUv() const override { return _pixelUv; }
    const std::string& getName() const override { return _name; }
    const std::shared_ptr<IStyle>& getStyle(std::uint32_t id) const override;
    float getMaxWidth() const override { return _maxWidth; }
    const std::shared_ptr<image::ImageData>& getImage() const override { return _image; }
    void removeTexture(graphics::device::IGraphicsDevice* device) const override;

protected:
    explicit StylesBase(std::string name) : _name(std::move(name)) {}

    /// Bakes `_styles` into a new image and measures `_maxWidth`.
    virtual std::shared_ptr<image::ImageData> _doBuild() = 0;

    /// Ordered by id, so that the same styles always bake to the same image.
    std::map<std::uint32_t, std::shared_ptr<IStyle>> _styles;
    float _maxWidth = 0.0f;

private:
    std::vector<std::shared_ptr<pattern::IPattern>> _patterns;
    math::Vector2f _pixelUv;
    std::shared_ptr<image::ImageData> _image;
    std::string _name;
};

/// What palette and image styles share.
class StyleBase : public base::object::ObjectBase<IStyle> {
public:
    math::Vector2f getSize() const override { return _size; }
    const StyleData& getData() const override { return _datas.at(0); }
    const StyleData& getData(std::int32_t /*level*/) const override { return getData(); }
    bool isVisible() const override { return _visible; }
    bool hasDash() const override { return false; }
    bool hasStroke() const override { return _hasStroke; }

protected:
    explicit StyleBase(const StyleData& data);
    /// Only stores the records; size and flags are the subclass's to set.
    explicit StyleBase(std::vector<StyleData> datas) : _datas(std::move(datas)) {}

    std::vector<StyleData> _datas;
    math::Vector2f _size;
    bool _visible = false;
    bool _hasStroke = false;
};

}  // namespace orvex::geometry::style
