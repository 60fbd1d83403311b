#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/ObjectBase.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::style {
class IStyles;
}

namespace orvex::geometry::line {

/// A route as it was given: its pieces in order, in map units, each with the id of its style.
class LineInfo final : public base::object::ObjectBase<base::object::IObject> {
public:
    explicit LineInfo(std::string name) : _name(std::move(name)) {}

    /// Ignores a piece of fewer than two points.
    void addLine(std::vector<math::Vector2d> points, std::uint8_t type);

    const std::string& getName() const { return _name; }
    std::uint32_t getLineCount() const { return static_cast<std::uint32_t>(_lines.size()); }
    const std::vector<std::vector<math::Vector2d>>& getLines() const { return _lines; }
    /// For each piece, the id of its style in `getStyles`.
    const std::vector<std::uint8_t>& getTypes() const { return _types; }

    void setStyles(std::shared_ptr<style::IStyles> styles) { _styles = std::move(styles); }
    /// May be empty.
    const std::shared_ptr<style::IStyles>& getStyles() const { return _styles; }

private:
    std::string _name;
    std::vector<std::vector<math::Vector2d>> _lines;
    std::vector<std::uint8_t> _types;
    std::shared_ptr<style::IStyles> _styles;
};

}  // namespace orvex::geometry::line
