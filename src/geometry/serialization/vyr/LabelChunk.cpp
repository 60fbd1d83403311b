#include "geometry/serialization/vyr/LabelChunk.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/StringUtils.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/serialization/vyr/Tags.h"
#include "geometry/style/ILabelStyleManager.h"

namespace orvex::geometry::serialization::vyr {
namespace {

constexpr std::size_t kMaxDimension = 4;

/// A label as the payload has it, but for its points, which are in the world already.
struct LabelRecord {
    std::uint16_t styleId = 0;
    std::uint16_t score = 0;
    std::vector<label::TextLine> lines;
    std::vector<math::Vector4d> points;
    LabelTag tag;
};

std::string nextLabelId() {
    static std::atomic<std::uint32_t> counter = 0;
    return std::to_string(counter++);
}

/// Labels without a score are ranked in the order of their arrival.
template <class Coordinate>
std::uint32_t nextScore() {
    static std::atomic<std::uint32_t> counter = 0;
    return ++counter;
}

/// Each line cut to what a label can draw of it.
void readLines(ByteArray& bytes, std::vector<label::TextLine>* lines) {
    const Bytes formatIndices = takeBytes(bytes, bytes.readUint8());
    lines->resize(formatIndices.size());
    for (std::size_t i = 0; i < formatIndices.size(); ++i) {
        (*lines)[i].formatIndex = formatIndices[i];
        const Bytes text = takeBytes(bytes, bytes.readUint16());
        (*lines)[i].text = common::StringUtils::CutToCharacters(
            {reinterpret_cast<const char*>(text.data()), text.size()}, label::kMaxDrawnCharacters);
    }
}

template <class Coordinate>
void readPoints(ByteArray& bytes, std::size_t dimension, const Placement& placement,
                std::vector<math::Vector4d>* points) {
    const PackedArray<Coordinate> stored(bytes, bytes.readUint16() * dimension);
    points->clear();
    for (std::size_t first = 0; first < stored.size(); first += dimension) {
        const auto at = [&](std::size_t axis) -> double {
            return axis < dimension ? stored[first + axis] : 0;
        };
        points->emplace_back(at(0) * placement.scale.x + placement.position.x,
                             at(1) * placement.scale.y + placement.position.y, at(2), at(3));
    }
}

template <class Coordinate>
void readLabel(ByteArray& bytes, std::size_t dimension, const Placement& placement,
               LabelRecord* record) {
    record->styleId = bytes.readUint16();
    record->score = bytes.readUint16();
    readLines(bytes, &record->lines);
    readPoints<Coordinate>(bytes, dimension, placement, &record->points);
    record->tag = {};
    record->tag.fromByteArray(bytes);
}

/// Where a label of the chunk begins in the payload, and its score.
struct LabelAt {
    std::uint16_t score = 0;
    std::uint32_t at = 0;
};

/// What the labels to come take at the least, read ahead and built not.
struct LabelsAhead {
    std::uint64_t placed = 0;      ///< Those that lie somewhere.
    std::uint64_t imageBytes = 0;  ///< What the texts of those at a point take, laid out.
    /// Those that can be read, highest score first, as the score sorter places them; in the
    /// payload's order where their scores are alike, those without one last.
    std::vector<LabelAt> order;
    /// Where the first that cannot be read begins, if one cannot; else where the labels end.
    std::uint32_t end = 0;
    bool isUnreadable = false;
};

/// The `count` labels that `bytes` hold next, up to the first that cannot be read; `bytes` stay
/// where they were. Where the labels of the process have less room left than the payload's
/// labels may take, the texts of those at a point are laid out too, until they and the records of
/// those read pass that room, so that a tile whose labels cannot all be held has none drawn.
template <class Coordinate>
LabelsAhead readAhead(ByteArray& bytes, int count, std::size_t dimension, const ChunkOption& option,
                      const style::ILabelStyles& styles, const LabelAllowance& allowance) {
    const std::uint32_t start = bytes.getPosition();
    const std::uint64_t room = allowance.leftInRoom();
    bool isMeasured = room < allowance.left();
    LabelRecord record;
    LabelsAhead ahead;
    ahead.order.reserve(static_cast<std::size_t>(count));  // So that none is lost to a copy.
    ahead.end = start;
    for (int i = 0; i < count && bytes.getAvailLength() > 0 && !option.isCancelled(); ++i) {
        try {
            readLabel<Coordinate>(bytes, dimension, option.placement, &record);
        } catch (const std::exception&) {
            // Read again after the rest, it fails there as it would.
            ahead.isUnreadable = true;
            break;
        }
        ahead.order.push_back({record.score, ahead.end});
        ahead.end = bytes.getPosition();
        ahead.placed += record.points.empty() ? 0 : 1;
        if (isMeasured && record.points.size() == 1) {
            try {
                label::PointTextData text;
                text.lines = record.lines;
                ahead.imageBytes += builder::PointLabelBuilder::MeasureImages(
                    *option.renderView, text,
                    styles.getStyle(record.styleId)->getData(option.tile.level));
                isMeasured = ahead.placed * kLabelRecordBytes + ahead.imageBytes <= room;
            } catch (const std::exception&) {
                isMeasured = false;  // The label fails as it is built, as it would.
            }
        }
    }
    bytes.setPosition(start);
    std::ranges::stable_sort(ahead.order, std::greater<>{}, &LabelAt::score);
    return ahead;
}

/// The label's layer name is its own id type, or else the one of its chunk, which it shares.
template <class Coordinate>
label::LabelData identify(const LabelRecord& record, base::container::SharedText layerName) {
    const LabelTag& tag = record.tag;
    label::LabelData data;
    data.id = tag.id.empty() || tag.id == "0" ? nextLabelId() : tag.id;
    data.layerName = std::move(layerName);
    data.score = record.score != 0 ? record.score : nextScore<Coordinate>();
    data.dimmed = true;
    return data;
}

/// Where the label's id type, its own or its chunk's, is counted: the chunk's once for all its
/// labels, when it is first used. Empty once there is no room for it.
class LayerNames {
public:
    explicit LayerNames(std::string chunkType) : _chunk(std::move(chunkType)) {}

    std::optional<base::container::SharedText> nameOf(const LabelRecord& record,
                                                      label::Labels& labels,
                                                      LabelAllowance& allowance) {
        if (!record.tag.idType.empty()) {
            return take(base::container::SharedText(record.tag.idType), labels, allowance);
        }
        if (!_isChunkCounted) {
            _isChunkCounted = true;
            if (!take(_chunk, labels, allowance)) {
                return std::nullopt;
            }
        }
        return _chunk;
    }

private:
    static std::optional<base::container::SharedText> take(base::container::SharedText name,
                                                           label::Labels& labels,
                                                           LabelAllowance& allowance) {
        const std::optional<std::uint64_t> bytes = allowance.takeShared(name);
        if (!bytes) {
            return std::nullopt;
        }
        labels.bytes += *bytes;
        return name;
    }

    base::container::SharedText _chunk;
    bool _isChunkCounted = false;
};

bool appendPointLabel(label::Labels& labels, const view::IRenderView& view,
                      const LabelRecord& record, label::LabelData identity,
                      const style::LabelStyleData& style, image::BitmapBudget& images,
                      std::uint64_t& kept) {
    label::PointLabelData data;
    data.position = record.points.front();
    data.text.lines = record.lines;
    data.data = std::move(identity);
    const bool isTurned = record.tag.rotation != 0;
    if (isTurned) {
        applyTurn(data, turnOf(record.tag.rotation), style);
    }
    return appendLabel(labels, view, data, style, /*isDecal=*/isTurned, images, &kept);
}

bool appendLineLabel(label::Labels& labels, const view::IRenderView& view,
                     const LabelRecord& record, label::LabelData identity,
                     const style::LabelStyleData& style, image::BitmapBudget& images,
                     std::uint64_t& kept) {
    const std::string text = record.lines.empty() ? "" : record.lines.front().text;
    return appendLabel(labels, view, {std::move(identity), text, record.points}, style, images,
                       &kept);
}

template <class Coordinate>
void _MakeLabelData(ByteArray& bytes, label::Labels& labels, const ChunkOption& option,
                    const std::string& name, std::size_t dimension, image::BitmapBudget& images,
                    LabelAllowance& allowance) {
    LabelTag chunkTag;
    chunkTag.fromByteArray(bytes);
    const int labelCount = bytes.readUint16();
    allowance.expect(static_cast<std::uint64_t>(labelCount));
    const auto styles = option.labelStylesSet->getStyles(name);
    // Where the labels of the process lack the room of those that would be built, none is drawn
    // only to be left out with the rest.
    const LabelsAhead ahead =
        readAhead<Coordinate>(bytes, labelCount, dimension, option, *styles, allowance);
    allowance.expectKept(ahead.placed, ahead.imageBytes);

    // Built by score, so that those past what the payload's labels may take are those placed
    // last, and kept in the payload's order.
    LayerNames layerNames(std::move(chunkTag.idType));
    LabelRecord record;
    const std::size_t chunkStart = labels.labels.size();
    std::vector<std::pair<std::uint32_t, std::shared_ptr<label::ILabel>>> built;
    built.reserve(ahead.order.size());
    for (const LabelAt& next : ahead.order) {
        if (option.isCancelled()) {
            break;
        }
        bytes.setPosition(next.at);
        readLabel<Coordinate>(bytes, dimension, option.placement, &record);
        std::optional<base::container::SharedText> layerName;
        if (allowance.isSpent() || !(layerName = layerNames.nameOf(record, labels, allowance))) {
            allowance.leaveOut();
            continue;
        }
        label::LabelData identity = identify<Coordinate>(record, std::move(*layerName));
        const auto& style = styles->getStyle(record.styleId)->getData(option.tile.level);
        const view::IRenderView& view = *option.renderView;
        // The label's images keep within what the payload's labels have left, and within what
        // the payload's images have left.
        image::BitmapBudget labelImages = imagesLeftFor(allowance);
        const bool isPayloadsBound = images.left() < labelImages.limit();
        if (isPayloadsBound) {
            labelImages = image::BitmapBudget(images.left());
        }
        bool fits = true;
        std::uint64_t kept = 0;
        const std::size_t countBefore = labels.labels.size();
        if (record.points.size() == 1) {
            fits = appendPointLabel(labels, view, record, std::move(identity), style, labelImages,
                                    kept);
        } else if (record.points.size() > 1) {
            fits = appendLineLabel(labels, view, record, std::move(identity), style, labelImages,
                                   kept);
        }
        if (!fits && isPayloadsBound) {
            images.takeBytes(labelImages.taken());
            throw pastImageBudget(images);
        }
        if (!fits) {
            // Past what is left, so that the allowance refuses it, and counts what it lacked.
            allowance.take(labelImages.taken() + kept + kLabelRecordBytes);
            continue;
        }
        images.takeBytes(labelImages.taken());
        allowLast(labels, countBefore, labelImages.taken(), kept, allowance);
        if (labels.labels.size() > countBefore) {
            built.emplace_back(next.at, labels.labels.back());
        }
    }
    std::ranges::sort(built, {}, [](const auto& label) { return label.first; });
    labels.labels.resize(chunkStart);  // Its storage holds them all already.
    for (auto& [at, label] : built) {
        labels.labels.push_back(std::move(label));
    }
    bytes.setPosition(ahead.end);
    if (ahead.isUnreadable && !option.isCancelled()) {
        readLabel<Coordinate>(bytes, dimension, option.placement, &record);  // Fails as it would.
    }
}

}  // namespace

void LabelChunk::fromByteArray(ByteArray& bytes, const style::IStylesSet&) {
    std::string name;
    bytes.readUTF8(name);
    const std::size_t dimension = bytes.readUint8();
    const bool isPacked = bytes.readUint8() != 0;
    if (dimension < 1 || dimension > kMaxDimension) {
        throw std::runtime_error("labels must have one to four dimensions");
    }

    std::shared_ptr<label::Labels>& labels = _data[name];
    if (!labels) {
        labels = factory::LabelFactory::CreateLabels();
    }
    if (isPacked) {
        _MakeLabelData<std::int16_t>(bytes, *labels, _option, name, dimension, _budget, _allowance);
    } else {
        _MakeLabelData<float>(bytes, *labels, _option, name, dimension, _budget, _allowance);
    }
    labels->ranges = {{name, 0, static_cast<int>(labels->labels.size())}};
}

}  // namespace orvex::geometry::serialization::vyr
