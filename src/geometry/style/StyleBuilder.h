#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::style {
class IconBudget;
class IconSheetMemory;
class PaletteBudget;
}  // namespace orvex::geometry::style

namespace orvex::geometry::builder {

/// What the label styles of one style file may take together, in bytes, counted as their records
/// and the names of the fonts that their text formats copy. The local service's styles keep about
/// 17 KiB of them; but a document of 2 MiB can hold 700,000 empty level entries, 80 MB of records,
/// and one of 120 kB whose 1,000 styles each name a font of a 100,000-character name made 100 MB,
/// each held for as long as the view shows the layer. A category past what is left is not read,
/// with one error line, and its labels draw in the default label style, as a category that the
/// style does not have; the rest of the style is kept.
inline constexpr std::uint64_t kMaxLabelStyleBytes = std::uint64_t{4} << 20;

/// What reading a style file depends on.
struct Option {
    /// Multiplies the text sizes of per-level label styles.
    float scale = 1.0f;
    /// The display scale, which becomes the `scale` of plain label styles.
    float labelScale = 1.0f;
    /// The terrain's range of levels.
    std::int32_t minLevel = 0;
    std::int32_t maxLevel = 20;
    /// What is left for icons of what all the view's styles may take together. With none, only
    /// the bound of one style holds.
    std::shared_ptr<style::IconBudget> iconBudget = nullptr;
    /// What is left for line palettes of what all the view's styles may take together. With none,
    /// only the bound of one style holds (`PaletteBudget::kMaxStyleBytes`).
    std::shared_ptr<style::PaletteBudget> paletteBudget = nullptr;
    /// Where the icon sheet is decoded; with none, the process's (`IconSheetMemory::process`).
    style::IconSheetMemory* sheetMemory = nullptr;
    /// These two are taken from the file.
    std::int32_t version = 5;
    std::unordered_map<std::int32_t, std::string> fontSet = {};
};

/// Turns a style file into styles.
class StyleBuilder {
public:
    using StylesSets =
        std::pair<std::shared_ptr<style::IStylesSet>, std::shared_ptr<style::ILabelStylesSet>>;

    /// Reads "icon_set", "font_set" and "style_set" into two initialized, unnamed sets. A
    /// malformed member is logged and ends the reading, and what came before it stays; where memory
    /// runs short, `std::bad_alloc` leaves and nothing is given, so that the document is read
    /// again rather than kept in part.
    /// The icon sheet is decoded only once there is room for it among the sheets that the
    /// process decodes (`IconSheetMemory`), and waits for it; a reading stopped meanwhile has no
    /// icons.
    /// A line palette past what the style's palettes, or the view's, may take is not built, and its
    /// category is left out (see `PaletteBudget`); so is a category of label styles past what the
    /// style's label styles may take (`kMaxLabelStyleBytes`).
    static StylesSets BuildStylesSet(const Json::Value& root, Option option);

    /// The same with the display scale and the levels of `view`.
    static StylesSets BuildStylesSet(const view::IRenderView& view, const Json::Value& root,
                                     float scale,
                                     std::shared_ptr<style::IconBudget> iconBudget = nullptr,
                                     std::shared_ptr<style::PaletteBudget> paletteBudget = nullptr);

    /// Expands `datas` to exactly one record for each level from 0 to `maxLevel`. Levels below the
    /// first entry are hidden; with no entry at all, every level has the default record.
    static std::shared_ptr<style::IStyle> BuildPerLevelStyle(const style::PerLevelStyleDatas& datas,
                                                             std::int32_t maxLevel);
};

}  // namespace orvex::geometry::builder
