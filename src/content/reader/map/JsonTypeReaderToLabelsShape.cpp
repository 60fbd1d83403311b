#include "content/reader/map/JsonTypeReaderToLabelsShape.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/container/ByteArray.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/Json.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/style/ILabelStyleManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "image/BitmapBudget.h"
#include "image/LabelMemory.h"
#include "math/Truncate.h"
#include "math/coords/GeoCoords2.h"
#include "scene/node/shape/LabelsContainerShape.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {
namespace {

namespace serialization = geometry::serialization;

using base::container::SharedText;
using common::StringUtils;
using geometry::factory::LabelFactory;
using geometry::label::ILabel;
using geometry::label::Labels;
using geometry::label::PointLabelData;
using geometry::style::LabelStyleData;
using scene::node::shape::LabelsContainerShape;

constexpr std::uint32_t kMinimumLength = 50;

/// Groups of the types "polyline", "ninepatch" and "vehicle", or of any other, are passed over.
constexpr const char* kPointLabelType = "point";

/// What the worker knows besides the document. It is gathered on the frame thread.
struct LabelParam {
    const view::IRenderView* view = nullptr;
    scene::TileKey tile;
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

/// A name, cut to what a label can draw of it before anything copies it. A number or a flag reads
/// as its text.
std::string nameOf(const Json::Value& name) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!name.isString() || !name.getString(&begin, &end)) {
        return name.asString();
    }
    return std::string(StringUtils::CutToCharacters({begin, static_cast<std::size_t>(end - begin)},
                                                    geometry::label::kMaxDrawnCharacters));
}

void readText(const Json::Value& label, PointLabelData* data) {
    std::vector<geometry::label::TextLine>& lines = data->text.lines;
    const char* separator = "";
    for (const Json::Value& name : listOf(label["dpNames"])) {
        std::string text = nameOf(name);
        data->data.name.append(std::exchange(separator, " ")).append(text);
        if (!text.empty()) {
            lines.push_back({std::move(text)});
        }
    }
    if (lines.empty()) {
        return;
    }
    const Json::Value& offsets = listOf(label["dpNameStyleOffsets"]);
    if (offsets.size() > lines.size()) {
        // An offset for a line that the label does not have: the document is not one of ours.
        throw std::invalid_argument("a label has more style offsets than lines");
    }
    for (Json::ArrayIndex i = 0; i < offsets.size(); ++i) {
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

/// Null for a badge with nothing to show, or with a text that is not UTF-8, or whose image would
/// take `images` past its limit, which is then not drawn.
std::shared_ptr<image::ImageData> makeBadgeImage(const view::IRenderView& view,
                                                 const geometry::style::BadgeStyleData& style,
                                                 std::string text, image::BitmapBudget& images) {
    if (text.empty()) {
        return style.image;
    }
    try {
        return geometry::builder::PointLabelBuilder::MakeBadgeTextImages(
            view, style.image, {{std::move(text)}}, style.formats, /*scale=*/1, &images);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

/// False once the badges that have their own image, for their text, take the label's images past
/// `images`: each is counted before it is drawn. The style's own badge images are shared, and not
/// counted.
bool readBadges(const Json::Value& badges, const view::IRenderView& view,
                const LabelStyleData& style, image::BitmapBudget& images, PointLabelData* data) {
    for (const Json::Value& badge : listOf(badges)) {
        const auto found = style.icon.badges.find(badge["id"].asString());
        if (found == style.icon.badges.end()) {
            continue;
        }
        const auto& [id, look] = *found;
        auto image = makeBadgeImage(view, look, nameOf(badge["text"]), images);
        if (images.isPassed()) {
            return false;
        }
        if (image) {
            data->icon.badges.push_back({std::move(image), look.offset, look.zOrder, id});
        }
    }
    return true;
}

/// Appends the label, unless it has a text that is not UTF-8 or lies nowhere. False, and nothing
/// appended, once the images drawn for it pass `images`. `kept` grows by what it keeps of its own.
bool _makeLabel(Labels& labels, const Json::Value& label, const SharedText& idType,
                const geometry::style::ILabelStyles& styles, const LabelParam& param,
                image::BitmapBudget& images, std::uint64_t& kept) {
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

    return readBadges(label["badges"], *param.view, style, images, &data) &&
           serialization::appendLabel(labels, *param.view, data, style, isDecal, images, &kept);
}

/// Keeps the next label within what the document's labels have left in `allowance`. Each badge
/// with a text is drawn on a copy of its style's picture, so a label of a few bytes can ask for
/// many megabytes: its images are judged before they are drawn, and the label is refused at the
/// one that passes what is left, before it or the rest are drawn.
void _allowLabel(Labels& labels, const Json::Value& label, const SharedText& idType,
                 const geometry::style::ILabelStyles& styles, const LabelParam& param,
                 serialization::LabelAllowance& allowance) {
    image::BitmapBudget images = serialization::imagesLeftFor(allowance);
    const std::size_t countBefore = labels.labels.size();
    std::uint64_t kept = 0;
    if (_makeLabel(labels, label, idType, styles, param, images, kept)) {
        serialization::allowLast(labels, countBefore, images.taken(), kept, allowance);
    } else {
        // Past what is left, so that the allowance refuses it, and counts what it lacked.
        allowance.take(images.taken() + kept + serialization::kLabelRecordBytes);
    }
}

/// The group's "idType", which its labels share, counted once among what they take. Null once
/// there is no room for it, so that none of them is built.
std::optional<SharedText> _shareIdType(const Json::Value& group, Labels& labels,
                                       serialization::LabelAllowance& allowance) {
    SharedText idType(StringUtils::ToLowerCase(group["idType"].asString()));
    const std::optional<std::uint64_t> bytes = allowance.takeShared(idType);
    if (!bytes) {
        return std::nullopt;
    }
    labels.bytes += *bytes;
    return idType;
}

/// A point label of the document, where it stands in it, and its score.
struct Member {
    double score = 0;
    std::size_t category = 0;
    Json::ArrayIndex group = 0;
    Json::ArrayIndex index = 0;
};

/// The point labels of every group of every category of `root` in the order in which they are
/// built: the highest score first, as the score sorter places them, so that those left out past
/// what a payload's labels may take are those that would be placed last, whatever their group or
/// category; in the document's order where their scores are alike. A category is a policy of its
/// own, placed by its z-order, which the document does not know: the order of the scores stands
/// for it.
std::vector<Member> _byScore(const Json::Value& root) {
    std::vector<Member> members;
    std::size_t category = 0;
    for (const Json::Value& each : listOf(root)) {
        const Json::Value& groups = listOf(each["groups"]);
        for (Json::ArrayIndex group = 0; group < groups.size(); ++group) {
            if (groups[group]["labelType"].asString() != kPointLabelType) {
                continue;
            }
            const Json::Value& labels = listOf(groups[group]["labels"]);
            for (Json::ArrayIndex index = 0; index < labels.size(); ++index) {
                const Json::Value& member = labels[index];
                const bool hasScore = member.isObject() && member["score"].isNumeric();
                members.push_back({.score = hasScore ? member["score"].asDouble() : 0.0,
                                   .category = category,
                                   .group = group,
                                   .index = index});
            }
        }
        ++category;
    }
    std::ranges::stable_sort(members, std::greater<>{}, &Member::score);
    return members;
}

/// Builds the point labels of the document's categories by score (`_byScore`), and keeps them in
/// the document's order, each category a range of its own.
void _makeCategories(Labels& labels, const Json::Value& root, const LabelParam& param,
                     serialization::LabelAllowance& allowance) {
    const std::vector<Member> order = _byScore(root);
    allowance.expect(order.size());
    struct Category {
        std::string name;
        std::shared_ptr<geometry::style::ILabelStyles> styles;
        /// The "idType" of each group, once its first label is built.
        std::map<Json::ArrayIndex, SharedText> idTypes;
    };
    std::vector<Category> categories;
    for (const Json::Value& category : listOf(root)) {
        const std::string name = category["category"].asString();
        categories.push_back({name, param.stylesSet->getStyles(name), {}});
    }
    struct Built {
        const Member* member;
        std::shared_ptr<ILabel> label;
    };
    std::vector<Built> built;
    built.reserve(order.size());
    for (const Member& member : order) {
        if (param.isCancelled()) {
            return;
        }
        // Once one label found no room, those after it are not built.
        if (allowance.isSpent()) {
            allowance.leaveOut();
            continue;
        }
        const Json::Value& group =
            root[static_cast<Json::ArrayIndex>(member.category)]["groups"][member.group];
        Category& category = categories[member.category];
        auto idType = category.idTypes.find(member.group);
        if (idType == category.idTypes.end()) {
            const std::optional<SharedText> shared = _shareIdType(group, labels, allowance);
            if (!shared) {
                allowance.leaveOut();
                continue;
            }
            idType = category.idTypes.emplace(member.group, *shared).first;
        }
        const std::size_t before = labels.labels.size();
        _allowLabel(labels, group["labels"][member.index], idType->second, *category.styles, param,
                    allowance);
        if (labels.labels.size() > before) {
            built.push_back({&member, labels.labels.back()});
        }
    }
    // Back in the document's order.
    std::ranges::sort(built, {}, [](const Built& each) {
        return std::tuple(each.member->category, each.member->group, each.member->index);
    });
    labels.labels.clear();  // Its storage holds them all already.
    std::size_t next = 0;
    for (std::size_t category = 0; category < categories.size(); ++category) {
        const auto first = static_cast<int>(next);
        for (; next < built.size() && built[next].member->category == category; ++next) {
            labels.labels.push_back(std::move(built[next].label));
        }
        labels.ranges.push_back({categories[category].name, first, static_cast<int>(next) - first});
    }
}

/// A document's labels, and the room among the labels of the process that those left out for want
/// of it take.
struct ReadLabels {
    std::shared_ptr<Labels> labels;
    std::uint64_t shortfall = 0;
};

/// Holds the labels' room among the labels of the process, or leaves them all out where there is
/// none, so that the tile is asked for again once there is.
ReadLabels reserveRoom(std::shared_ptr<Labels> labels,
                       const serialization::LabelAllowance& allowance, const scene::TileKey& tile) {
    auto& memory = image::LabelMemory::process();
    std::uint64_t lacking = 0;
    std::uint64_t count = labels->labels.size();
    if (allowance.lackedRoom()) {
        // Those after the first that found no room were not built.
        lacking = allowance.lacked();
        count = allowance.leftOutForRoom();
    } else if (labels->bytes > 0) {
        if (auto share = memory.reserve(labels->bytes)) {
            labels->room = std::move(*share);
        } else {
            lacking = labels->bytes;
        }
    }
    if (lacking == 0) {
        return {std::move(labels), 0};
    }
    serialization::logLabelsLeftOut(count, tile, lacking, memory);
    return {LabelFactory::CreateLabels(), lacking};
}

/// No labels if the bytes are not a document, and an empty tile if it is one of the wrong kind.
/// Memory that runs short says nothing of the bytes: `std::bad_alloc` leaves, and the tile lacks
/// the document, to be asked for again, rather than being kept with none of its labels.
ReadLabels _makePoies(const ByteArray& bytes, const LabelParam& param) {
    std::string reason;
    const std::optional<Json::Value> root = parseJson(bytes, &reason);
    if (!root && reason == std::bad_alloc().what()) {
        throw std::bad_alloc();
    }
    if (!root || root->isNull()) {
        return {};
    }
    try {
        auto labels = LabelFactory::CreateLabels();
        serialization::LabelAllowance allowance(serialization::kMaxPayloadLabelBytes,
                                                &image::LabelMemory::process());
        _makeCategories(*labels, *root, param, allowance);
        allowance.report("label document");
        return reserveRoom(std::move(labels), allowance, param.tile);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {LabelFactory::CreateLabels()};
    }
}

LabelParam gatherParam(const view::IRenderView& view, const LoadingOption& request,
                       std::shared_ptr<const ICommand> command) {
    const std::int32_t level = request.tileKey.level;
    const auto& levelInfo = *serialization::getTileSystem(view).getTileInfoPerLevel(level);
    return {.view = &view,
            .tile = request.tileKey,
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
    if (bytes->getLength() > kMaxDocumentBytes) {
        const scene::TileKey& tile = _getRequest().tileKey;
        common::log2Error(common::kCoreTag,
                          "the label document of tile %d/%d/%d is %u bytes long, past the %u that "
                          "one may be; it is not read",
                          tile.level, tile.row, tile.column, bytes->getLength(), kMaxDocumentBytes);
        callback(_nullData);
        return;
    }
    const auto labels = std::make_shared<ReadLabels>();
    _readOnWorker(
        command, std::move(callback),
        [labels, bytes, param = gatherParam(*_view, _getRequest(), command)] {
            *labels = _makePoies(*bytes, param);
        },
        [labels]() -> std::shared_ptr<IObject> {
            if (!labels->labels) {
                return nullptr;
            }
            const std::uint64_t held = labels->labels->room.bytes();
            auto shape = std::make_shared<LabelsContainerShape>(std::move(labels->labels));
            shape->setShortfall({.labelBytes = labels->shortfall});
            shape->setHeld({.labelBytes = held});
            return shape;
        });
}

}  // namespace orvex::content::reader
