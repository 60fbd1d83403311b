/*
 * Turns the bytes of a style document into its fonts, categories and built style sets, or answers
 * with one shared null result when they are too short, unreadable or cancelled. `read` guards the
 * attempt and hands the outcome to the callback before it returns, while `_makeStyleResult` does
 * the work and throws when the JSON can't be used. The whole category list is read before the tilt
 * rule and the style scale, because both are drawn from it. Fonts and icons count against limits
 * that outlast a single style, so what one style gets can depend on what others hold.
 */
#include "app/config/reader/JsonTypeReaderToStyleResult.h"

#include <json/value.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/config/builder/Documents.h"
#include "app/config/builder/Words.h"
#include "base/DocumentNames.h"
#include "base/command/WorkStop.h"
#include "base/container/ByteArray.h"
#include "base/io/net/DownloaderInfo.h"
#include "common/Log.h"
#include "geometry/IGeometryManager.h"
#include "geometry/font/IFontManager.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {

namespace builder = app::config::builder;
namespace names = base::names;
using builder::CategoryType;
using builder::CategroryData;
using builder::LookUp;
using builder::VisibleOnTilt;

namespace {

// Missing keys don't fail: jsoncpp reads them as "", 0 or false, so an entry without a type or a
// group becomes Flat at group level 1, while "L3" gives 3. A value of the wrong kind, such as a
// word for `z_order`, throws and costs the whole style, not just this category.
CategroryData ReadCategory(const Json::Value& entry) {
    return {.id = entry["id"].asString(),
            .type = LookUp(entry["type"].asString(), CategoryType::Flat,
                           {{names::kLabelCategory, CategoryType::Label},
                            {names::kVectorMeshCategory, CategoryType::VectorMesh},
                            {names::kRasterMeshCategory, CategoryType::RasterMesh},
                            {names::kRasterNormalCategory, CategoryType::RasterNormal},
                            {names::kRasterCategory, CategoryType::Raster}}),
            .groupLevel = LookUp(entry["group"].asString(), 1,
                                 {{"L0", 0}, {"L1", 1}, {"L2", 2}, {"L3", 3}, {"L4", 4}}),
            .competition = entry["competition"].asString(),
            .semantics = entry["semantics"].asString(),
            .name = entry["name"].asString(),
            .zOrder = entry["z_order"].asInt(),
            .visibleOnTilt = LookUp(entry["visible_on_tilt"].asString(), VisibleOnTilt::Always,
                                    {{"top-view-only", VisibleOnTilt::TopViewOnly},
                                     {"tilt-only", VisibleOnTilt::TiltOnly}}),
            .clickable = entry["clickable"].asBool()};
}

// True for an empty list, as `all_of` is, so a style without categories is summarized as
// TopViewOnly and built at scale 1.
template <class Value>
bool AllHave(const std::vector<CategroryData>& categories, Value CategroryData::*field,
             Value value) {
    return std::ranges::all_of(categories, [&](const auto& each) { return each.*field == value; });
}

// A rule holds for the style only if every category has it. A mix, such as one TopViewOnly and one
// TiltOnly, gives Always, since neither rule fits both.
VisibleOnTilt Summarize(const std::vector<CategroryData>& categories) {
    for (VisibleOnTilt rule : {VisibleOnTilt::TopViewOnly, VisibleOnTilt::TiltOnly}) {
        if (AllHave(categories, &CategroryData::visibleOnTilt, rule)) {
            return rule;
        }
    }
    return VisibleOnTilt::Always;
}

}  // namespace

JsonTypeReaderToStyleResult::JsonTypeReaderToStyleResult(view::IRenderView* view,
                                                         const std::string& contentType,
                                                         app::DeviceType deviceType)
    : TypeReaderBase(contentType), _view(view), _deviceType(deviceType) {
    // The null data gets initialized sets of its own, so a callback finds both of them there after
    // a failed read too. Each failed read answers with this same object, so a change made to it
    // would show in the later ones.
    _nullData->stylesSet = geometry::factory::StyleFactory::CreateStylesSet();
    _nullData->stylesSet->initialize();
    _nullData->labelStylesSet = geometry::factory::LabelStyleFactory::CreateStylesSet();
    _nullData->labelStylesSet->initialize();
}

void JsonTypeReaderToStyleResult::read(const std::shared_ptr<ByteArray>& bytes,
                                       const std::shared_ptr<ICommand>& command,
                                       ContentCallback callback) {
    // Stays the answer unless a style is built whole, so the failing paths below need only log.
    std::shared_ptr<StyleResult> result = _nullData;
    if (bytes->getLength() >= builder::kShortestDocument) {
        // An icon sheet waits for room to be decoded in, until the request is cancelled.
        const base::command::StopScope stop(command.get());
        try {
            result = _makeStyleResult(*bytes);
        } catch (const std::exception& error) {
            builder::LogUnusable("a style document", error.what());
        }
        // A style cut short by the stop may lack its icons, and is neither kept nor used.
        if (command && command->isCancelled()) {
            result = _nullData;
        }
    } else if (const auto& option = _getOption();
               option && option->downloaderInfo &&
               (option->downloaderInfo->isShortAnswer ||
                option->downloaderInfo->code == base::io::net::DownloaderInfo::Success)) {
        // The service answered, with nothing that can be a style; a failed download says so itself.
        builder::LogUnusable("a style document", "it is empty, or too short to be one");
    }
    callback(result);
}

std::shared_ptr<builder::StyleResult> JsonTypeReaderToStyleResult::_makeStyleResult(
    const ByteArray& bytes) {
    const Json::Value root = builder::ParseDocument(bytes, builder::kMaxStyleDocumentBytes);
    auto result = std::make_shared<StyleResult>();
    // The claim on the fonts is held by the result, so if a later step throws, it goes away
    // together with the unfinished style.
    _admitFonts(root["font_set"], *result);

    const Json::Value& categories = root["category_list"];
    for (const Json::Value& entry : categories) {
        // Checked before the entry is added, so exactly `kMaxCategories` can be kept. Of 80
        // entries the first 64 stay, and the 65th logs once and ends the loop.
        if (result->categories.size() == kMaxCategories) {
            common::log2Error(common::kCoreTag,
                              "a style lists %u categories, past the %zu that one may list; those "
                              "past them are dropped",
                              categories.size(), kMaxCategories);
            break;
        }
        result->categories.push_back(ReadCategory(entry));
    }
    // Needs the finished list: a category added later could break a rule that the earlier ones
    // share.
    result->visibleOnTilt = Summarize(result->categories);

    // A document of labels alone was fetched at the right scale already.
    const float scale =
        AllHave(result->categories, &CategroryData::type, CategoryType::Label)
            ? 1.0f
            : _view->getGeometryManager()->getLabelStyleManager()->getExtraStyleScale();
    // The icon budget belongs to the reader and is passed to each build, so the styles it reads
    // draw on one allowance, not on a fresh one each.
    std::tie(result->stylesSet, result->labelStylesSet) =
        geometry::builder::StyleBuilder::BuildStylesSet(
            *_view, root, scale, _iconBudget,
            _view->getGeometryManager()->getStyleManager()->getPaletteBudget());
    return result;
}

void JsonTypeReaderToStyleResult::_admitFonts(const Json::Value& fontSet, StyleResult& result) {
    std::vector<std::string> named;
    // Several ids may name the same font, which must count once against the limit. The ids come in
    // jsoncpp's key order, not the document's, and that order decides which font a watch tries
    // first.
    for (const std::string& id : fontSet.getMemberNames()) {
        std::string font = fontSet[id].asString();
        if (std::ranges::find(named, font) == named.end()) {
            named.push_back(std::move(font));
        }
    }
    const auto& manager = _view->getGeometryManager()->getFontManager();
    // Without named fonts or a manager, the style keeps an empty font list and no claim, and
    // nothing is logged.
    if (named.empty() || !manager) {
        return;
    }
    // Counted by view, so that the view's maps, each with a reader of its own, share them.
    const void* room = _view;
    std::size_t dropped = 0;
    geometry::font::FontClaim claim;
    if (_deviceType == app::DeviceType::Watch) {
        // The first font that there is room for.
        for (const std::string& font : named) {
            // Asks for one font at a time, so that a watch holds at most one per style. If the
            // first of three is refused and the second granted, one counts as dropped, and the
            // third is neither tried nor counted.
            claim = manager->claimFonts(room, {font}, kMaxFonts);
            if (!claim.fonts.empty()) {
                break;
            }
            ++dropped;
        }
    } else {
        claim = manager->claimFonts(room, named, kMaxFonts);
        // Must come before the fonts are moved out of the claim below. Five named and three
        // granted give two dropped; the unsigned difference relies on the manager granting no more
        // than were named.
        dropped = named.size() - claim.fonts.size();
    }
    result.fonts = std::move(claim.fonts);
    // Ties the claim to the life of the result, so the style must be kept for as long as its fonts
    // are needed.
    result.fontClaim = std::move(claim.hold);
    if (dropped > 0) {
        common::log2Error(common::kCoreTag,
                          "a style names %zu fonts past the %zu that a view's styles may name "
                          "together; they are not loaded",
                          dropped, kMaxFonts);
    }
}

}  // namespace orvex::content::reader

namespace orvex::content::factory::MapReaderFactory {

// The reader keeps the bare `view` pointer and uses it whenever it builds a style, so the view
// must outlive those reads.
std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToStyleResult(
    view::IRenderView* view, const std::string& contentType, app::DeviceType deviceType) {
    return std::make_shared<reader::JsonTypeReaderToStyleResult>(view, contentType, deviceType);
}

}  // namespace orvex::content::factory::MapReaderFactory
