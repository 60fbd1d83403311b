#include "content/reader/map/JsonTypeReaderToLabelsShape.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "base/container/ByteArray.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/Json.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/style/ILabelStyleManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "image/BitmapBudget.h"
#include "math/Truncate.h"
#include "math/coords/GeoCoords2.h"
#include "scene/node/shape/LabelsContainerShape.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

namespace serialization = geometry::serialization;

using common::StringUtils;
using geometry::factory::LabelFactory;
using geometry::label::Labels;
using geometry::label::PointLabelData;
using geometry::style::LabelStyleData;
using scene::node::shape::LabelsContainerShape;

constexpr std::uint32_t kMinimumLength = 50;

/// What the images drawn for one document's labels may take together, badges and texts of every
/// category alike: the largest bitmap that any image may decode to, 256 MiB. Each label's lines are
/// drawn as it is read, up to 512 pixels wide and as tall as an atlas, and a badge with a text on a
/// copy of its style's picture, so a label of a few bytes can ask for a megabyte or more. The
/// densest tile that the map service can write holds 1,006 labels, with no badges: with its town's
/// names, in its POI letters at a scale of 2 (44 pixels with a halo of 8), they draw 48.5 MB, and
/// three lines of 15 "W" each 258 MB.
constexpr std::uint64_t kImageBudget = image::kMaxBitmapBytes;

void logPastBudget(const image::BitmapBudget& budget) {
    common::log2Error(common::kCoreTag,
                      "the images of a label document take %llu bytes or more, past the %llu that "
                      "one may take",
                      static_cast<unsigned long long>(budget.taken()),
                      static_cast<unsigned long long>(budget.limit()));
}

/// Groups of the types "polyline", "ninepatch" and "vehicle", or of any other, are passed over.
constexpr const char* kPointLabelType = "point";

/// What the worker knows besides the document. It is gathered on the frame thread.
struct LabelParam {
    const view::IRenderView* view = nullptr;
    std::shared_ptr<geometry::style::ILabelStylesSet> stylesSet;
    std::int32_t level = 0;
    float unitsPerPixel = 1;
    float scale = 1;
    /// The request, whose cancellation leaves the labels that are still to be made unmade.
    std::shared_ptr<const ICommand> command;

    bool isCancelled() const { return command && command->isCancelled(); }
};

/// A missing member is an empty list.
const Json::Value& listOf(const Json::Value& value) {
    if (!value.isNull() && !value.isArray()) {
        throw std::runtime_error("not a list");
    }
    return value;
}

std::int64_t readScore(const Json::Value& value) {
    static std::atomic<std::uint32_t> counter = 0;
    const std::int64_t score =
        value.isInt64() ? value.asInt64() : math::truncateTo<std::int64_t>(value.asDouble());
    return score != 0 ? score : ++counter;
}

math::Vector4d readPosition(const Json::Value& label) {
    const math::coords::GeoCoords2 place(label["x"].asDouble() * math::DegToRad,
                                         label["y"].asDouble() * math::DegToRad);
    const math::Vector2d world = place.to3857();
    return {world.x, world.y, label["z"].asDouble(), label["w"].asDouble()};
}

void readText(const Json::Value& label, PointLabelData* data) {
    std::vector<geometry::label::TextLine>& lines = data->text.lines;
    const char* separator = "";
    for (const Json::Value& name : listOf(label["dpNames"])) {
        std::string text = name.asString();
        data->data.name += std::exchange(separator, " ") + text;
        if (!text.empty()) {
            lines.push_back({std::move(text)});
        }
    }
    if (lines.empty()) {
        return;
    }
    const Json::Value& offsets = listOf(label["dpNameStyleOffsets"]);
    for (Json::ArrayIndex i = 0; i < std::min<std::size_t>(offsets.size(), lines.size()); ++i) {
        lines[i].formatIndex = static_cast<std::uint32_t>(offsets[i].asInt());
    }
}

void moveBy(PointLabelData* data, const math::Vector2d& offset) {
    data->position.x += offset.x;
    data->position.y += offset.y;
}

/// Returns the turn, which the style's offset takes too.
math::Quaterniond readTransform(const Json::Value& transform, const LabelStyleData& style,
                                PointLabelData* data) {
    const math::Quaterniond turn = serialization::turnOf(transform["rotation"].asDouble());
    serialization::applyTurn(*data, turn, style);
    if (const Json::Value& move = transform["translate"];
        move.isArray() && move.size() == 2 && move[0].isNumeric() && move[1].isNumeric()) {
        moveBy(data, turn * math::Vector2d(move[0].asDouble(), move[1].asDouble()));
    }
    return turn;
}

/// Null for a badge with nothing to show, or with a text that is not UTF-8.
std::shared_ptr<image::ImageData> makeBadgeImage(const view::IRenderView& view,
                                                 const geometry::style::BadgeStyleData& style,
                                                 const std::string& text) {
    if (text.empty()) {
        return style.image;
    }
    try {
        return geometry::builder::PointLabelBuilder::MakeBadgeTextImages(
            view, style.image, {{text}}, style.formats, /*scale=*/1);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

/// Throws `std::length_error` once the badges that have their own image, for their text, take the
/// document's images past `images`; the style's own badge images are shared, and not counted.
void readBadges(const Json::Value& badges, const view::IRenderView& view,
                const LabelStyleData& style, image::BitmapBudget& images, PointLabelData* data) {
    for (const Json::Value& badge : listOf(badges)) {
        const auto found = style.icon.badges.find(badge["id"].asString());
        if (found == style.icon.badges.end()) {
            continue;
        }
        const auto& [id, look] = *found;
        auto image = makeBadgeImage(view, look, badge["text"].asString());
        if (image && image != look.image &&
            !images.take(image->getWidth(), image->getHeight(), image->getPixelFormat())) {
            logPastBudget(images);
            throw std::length_error("too many badges");
        }
        if (image) {
            data->icon.badges.push_back({std::move(image), look.offset, look.zOrder, id});
        }
    }
}

void _makeLabel(Labels& labels, const Json::Value& label, const std::string& idType,
                const geometry::style::ILabelStyles& styles, const LabelParam& param,
                image::BitmapBudget& images) {
    const int styleId = StringUtils::ToInt(label["sid"].asString());
    const LabelStyleData& style = styles.getStyle(styleId)->getData(param.level);

    PointLabelData data;
    data.data.id = label["id"].asString();
    data.data.layerName = idType;
    data.data.score = readScore(label["score"]);
    data.data.dimmed = true;
    data.position = readPosition(label);
    if (!style.text.formats.empty()) {
        readText(label, &data);
    }

    const Json::Value& transform = label["transform"];
    const bool isDecal = !transform.isNull();
    const auto turn = isDecal ? readTransform(transform, style, &data) : math::Quaterniond();
    moveBy(&data, turn * math::ToVector2(style.offset * param.scale * param.unitsPerPixel));

    readBadges(label["badges"], *param.view, style, images, &data);
    if (!serialization::appendLabel(labels, *param.view, data, style, isDecal, images)) {
        logPastBudget(images);
        throw std::length_error("too many texts");
    }
}

void _makeGroups(Labels& labels, const Json::Value& category, const LabelParam& param,
                 image::BitmapBudget& images) {
    const std::string name = category["category"].asString();
    const auto styles = param.stylesSet->getStyles(name);
    const auto first = static_cast<int>(labels.labels.size());
    for (const Json::Value& group : listOf(category["groups"])) {
        const std::string idType = StringUtils::ToLowerCase(group["idType"].asString());
        if (group["labelType"].asString() != kPointLabelType) {
            continue;
        }
        for (const Json::Value& label : listOf(group["labels"])) {
            if (param.isCancelled()) {
                return;
            }
            _makeLabel(labels, label, idType, *styles, param, images);
        }
    }
    labels.ranges.push_back({name, first, static_cast<int>(labels.labels.size()) - first});
}

/// Null if the bytes are not a document.
std::shared_ptr<Labels> _makePoies(const ByteArray& bytes, const LabelParam& param) {
    const std::optional<Json::Value> root = parseJson(bytes);
    if (!root || root->isNull()) {
        return nullptr;
    }
    try {
        auto labels = LabelFactory::CreateLabels();
        image::BitmapBudget images(kImageBudget);
        for (const Json::Value& category : listOf(*root)) {
            _makeGroups(*labels, category, param, images);
        }
        return labels;
    } catch (const std::exception&) {
        return LabelFactory::CreateLabels();
    }
}

LabelParam gatherParam(const view::IRenderView& view, const LoadingOption& request,
                       std::shared_ptr<const ICommand> command) {
    const std::int32_t level = request.tileKey.level;
    const auto& levelInfo = *serialization::getTileSystem(view).getTileInfoPerLevel(level);
    return {.view = &view,
            .stylesSet =
                view.getGeometryManager()->getLabelStyleManager()->getStylesSet(request.layerId),
            .level = level,
            .unitsPerPixel = static_cast<float>(levelInfo.unitsPerPixel),
            .scale = view.getGraphicsDevice()->getInfo().display.displayScale,
            .command = std::move(command)};
}

}  // namespace

JsonTypeReaderToLabelsShape::JsonTypeReaderToLabelsShape(view::IRenderView* view)
    : MapReaderBase(view, "label",
                    std::make_shared<LabelsContainerShape>(LabelFactory::CreateLabels())) {}

void JsonTypeReaderToLabelsShape::read(const std::shared_ptr<ByteArray>& bytes,
                                       const std::shared_ptr<ICommand>& command,
                                       ContentCallback callback) {
    if (!_canRead(bytes, kMinimumLength)) {
        callback(_nullData);
        return;
    }
    const auto labels = std::make_shared<std::shared_ptr<Labels>>();
    _readOnWorker(
        command, std::move(callback),
        [labels, bytes, param = gatherParam(*_view, _getRequest(), command)] {
            *labels = _makePoies(*bytes, param);
        },
        [labels] {
            return *labels ? std::make_shared<LabelsContainerShape>(std::move(*labels)) : nullptr;
        });
}

}  // namespace orvex::content::reader
