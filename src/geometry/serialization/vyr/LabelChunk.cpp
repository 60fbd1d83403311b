#include "geometry/serialization/vyr/LabelChunk.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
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

/// The id of a label that has none of its own.
std::uint32_t nextLabelId() {
    static std::atomic<std::uint32_t> counter = 0;
    return counter++;
}

/// Labels without a score are ranked in the order of their arrival, the later first.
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

/// Where a label of the chunk begins in the payload, and what it takes as it is read, in the
/// payload's order, whatever order the labels are built in.
struct LabelAt {
    std::uint32_t at = 0;
    /// Its own, or the next of the counter where it has none, by which placement ranks it.
    std::uint32_t score = 0;
    /// Where it has no id of its own, the one that it is given.
    std::optional<std::uint32_t> id;
};

/// What the labels to come take at the least, read ahead and built not.
struct LabelsAhead {
    std::uint64_t placed = 0;      ///< Those that lie somewhere.
    std::uint64_t imageBytes = 0;  ///< What the texts of those at a point take, laid out.
    std::uint64_t measured = 0;    ///< Those at a point whose texts were laid out.
    /// Those at a point whose texts were not laid out, once those laid out passed the room.
    std::uint64_t unmeasured = 0;
    /// Those that can be read, highest score first, as the score sorter places them; in the
    /// payload's order where their scores are alike.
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
    bool hasPassedRoom = false;
    LabelRecord record;
    LabelsAhead ahead;
    // So that none is lost to a copy; each label takes a byte at the least, so what the chunk
    // says it holds reserves no more than its bytes hold, for it is kept until the payload's
    // labels are built.
    ahead.order.reserve(std::min(static_cast<std::size_t>(count),
                                 static_cast<std::size_t>(bytes.getAvailLength())));
    ahead.end = start;
    for (int i = 0; i < count && bytes.getAvailLength() > 0 && !option.isCancelled(); ++i) {
        try {
            readLabel<Coordinate>(bytes, dimension, option.placement, &record);
        } catch (const std::bad_alloc&) {
            // No unreadable label: read again once memory is back, it would be whole, and the
            // labels after it lost. The payload fails instead, and the tile is asked for again.
            throw;
        } catch (const std::exception&) {
            // Read again after the rest, it fails there as it would.
            ahead.isUnreadable = true;
            break;
        }
        const std::string& id = record.tag.id;
        ahead.order.push_back(
            {.at = ahead.end,
             .score = record.score != 0 ? record.score : nextScore<Coordinate>(),
             .id = id.empty() || id == "0" ? std::optional(nextLabelId()) : std::nullopt});
        ahead.end = bytes.getPosition();
        ahead.placed += record.points.empty() ? 0 : 1;
        if (record.points.size() != 1) {
            continue;
        }
        if (isMeasured) {
            try {
                label::PointTextData text;
                text.lines = record.lines;
                ahead.imageBytes += builder::PointLabelBuilder::MeasureImages(
                    *option.renderView, text,
                    styles.getStyle(record.styleId)->getData(option.tile.level));
                ++ahead.measured;
                isMeasured = ahead.placed * kLabelRecordBytes + ahead.imageBytes <= room;
                hasPassedRoom = !isMeasured;
            } catch (const std::exception&) {
                isMeasured = false;  // The label fails as it is built, as it would.
            }
        } else if (hasPassedRoom) {
            ++ahead.unmeasured;
        }
    }
    bytes.setPosition(start);
    std::ranges::stable_sort(ahead.order, std::greater<>{}, &LabelAt::score);
    return ahead;
}

/// The label's layer name is its own id type, or else the one of its chunk, which it shares; its
/// id and score are those that it took as it was read.
label::LabelData identify(const LabelRecord& record, const LabelAt& read,
                          base::container::SharedText layerName) {
    label::LabelData data;
    data.id = read.id ? std::to_string(*read.id) : record.tag.id;
    data.layerName = std::move(layerName);
    data.score = read.score;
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

/// Builds the label read at `next` into `labels`: the label, or null where it was left out.
/// Throws `pastImageBudget` where the payload's images have no room for it.
template <class Coordinate>
std::shared_ptr<label::ILabel> buildLabel(ByteArray& bytes, label::Labels& labels,
                                          const ChunkOption& option, std::size_t dimension,
                                          const style::ILabelStyles& styles, LayerNames& layerNames,
                                          const LabelAt& next, image::BitmapBudget& images,
                                          LabelAllowance& allowance) {
    LabelRecord record;
    bytes.setPosition(next.at);
    readLabel<Coordinate>(bytes, dimension, option.placement, &record);
    std::optional<base::container::SharedText> layerName;
    if (allowance.isSpent() || !(layerName = layerNames.nameOf(record, labels, allowance))) {
        allowance.leaveOut();
        return nullptr;
    }
    label::LabelData identity = identify(record, next, std::move(*layerName));
    const auto& style = styles.getStyle(record.styleId)->getData(option.tile.level);
    const view::IRenderView& view = *option.renderView;
    // The label's images keep within what the payload's labels have left, and within what the
    // payload's images have left.
    image::BitmapBudget labelImages = imagesLeftFor(allowance);
    const bool isPayloadsBound = images.left() < labelImages.limit();
    if (isPayloadsBound) {
        labelImages = image::BitmapBudget(images.left());
    }
    bool fits = true;
    std::uint64_t kept = 0;
    const std::size_t countBefore = labels.labels.size();
    if (record.points.size() == 1) {
        fits =
            appendPointLabel(labels, view, record, std::move(identity), style, labelImages, kept);
    } else if (record.points.size() > 1) {
        fits = appendLineLabel(labels, view, record, std::move(identity), style, labelImages, kept);
    }
    if (!fits && isPayloadsBound) {
        images.takeBytes(labelImages.taken());
        throw pastImageBudget(images);
    }
    if (!fits) {
        // Past what is left, so that the allowance refuses it, and counts what it lacked.
        allowance.take(labelImages.taken() + kept + kLabelRecordBytes);
        return nullptr;
    }
    images.takeBytes(labelImages.taken());
    allowance.ask(labelImages.most() + kept + kLabelRecordBytes);
    allowLast(labels, countBefore, labelImages.taken(), kept, allowance);
    return labels.labels.size() > countBefore ? labels.labels.back() : nullptr;
}

}  // namespace

/// What a label chunk was read as, to be built with the payload's others.
struct LabelChunks::Chunk {
    Bytes body;
    std::shared_ptr<label::Labels> labels;
    std::string name;
    std::size_t dimension = 0;
    bool isPacked = false;
    std::shared_ptr<style::ILabelStyles> styles;
    LayerNames layerNames;
    LabelsAhead ahead;
    /// Its labels built, each with where it begins in the chunk.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<label::ILabel>>> built;
};

LabelChunks::LabelChunks(image::BitmapBudget& budget, LabelAllowance& allowance)
    : _budget(budget), _allowance(allowance) {}

LabelChunks::~LabelChunks() = default;

void LabelChunks::read(ByteArray& bytes, const ChunkOption& option, const std::string& name,
                       std::size_t dimension, bool isPacked,
                       const std::shared_ptr<label::Labels>& labels) {
    LabelTag chunkTag;
    chunkTag.fromByteArray(bytes);
    const int labelCount = bytes.readUint16();
    _allowance.expect(static_cast<std::uint64_t>(labelCount));
    // Room first, and twice as much each time, so that a payload of many chunks is not copied
    // over for each of them.
    if (_chunks.size() == _chunks.capacity()) {
        _chunks.reserve(std::max<std::size_t>(2 * _chunks.size(), 1));
    }
    auto chunk = std::make_unique<Chunk>(Chunk{.body = bytes.asBytes(),
                                               .labels = labels,
                                               .name = name,
                                               .dimension = dimension,
                                               .isPacked = isPacked,
                                               .styles = option.labelStylesSet->getStyles(name),
                                               .layerNames = LayerNames(std::move(chunkTag.idType)),
                                               .ahead = {},
                                               .built = {}});
    // Where the labels of the process lack the room of those that would be built, none is drawn
    // only to be left out with the rest: nothing is built before every chunk is read, so the room
    // that they all need is judged at once.
    chunk->ahead = isPacked ? readAhead<std::int16_t>(bytes, labelCount, dimension, option,
                                                      *chunk->styles, _allowance)
                            : readAhead<float>(bytes, labelCount, dimension, option, *chunk->styles,
                                               _allowance);
    const LabelsAhead& ahead = chunk->ahead;
    _chunks.push_back(std::move(chunk));
    bytes.setPosition(ahead.end);
    if (ahead.isUnreadable && !option.isCancelled()) {
        LabelRecord record;
        // Fails as it would, and the payload with it.
        if (isPacked) {
            readLabel<std::int16_t>(bytes, dimension, option.placement, &record);
        } else {
            readLabel<float>(bytes, dimension, option.placement, &record);
        }
    }
}

void LabelChunks::build(const ChunkOption& option) {
    std::uint64_t placed = 0;
    std::uint64_t imageBytes = 0;
    std::size_t count = 0;
    std::uint64_t measured = 0;
    std::uint64_t unmeasured = 0;
    for (const auto& chunk : _chunks) {
        placed += chunk->ahead.placed;
        imageBytes += chunk->ahead.imageBytes;
        measured += chunk->ahead.measured;
        unmeasured += chunk->ahead.unmeasured;
        count += chunk->ahead.order.size();
    }
    // Those not laid out once the room was passed lack as those laid out took on average, so that
    // the tile is asked for again once the room of them all is free, not a label's worth of it.
    // Counted up to what the payload's labels may take, so that it cannot wrap round.
    if (measured > 0 && unmeasured > 0) {
        const std::uint64_t each = std::max<std::uint64_t>(1, imageBytes / measured);
        imageBytes += std::min(unmeasured, _allowance.left() / each + 1) * each;
    }
    _allowance.expectKept(placed, imageBytes);

    // Built by score across the chunks, so that those past what the payload's labels may take are
    // those placed last; where scores are alike, in the payload's order.
    struct Next {
        std::uint32_t score;
        Chunk* chunk;
        const LabelAt* label;
    };
    std::vector<Next> order;
    order.reserve(count);
    for (const auto& chunk : _chunks) {
        chunk->built.reserve(chunk->ahead.order.size());
        for (const LabelAt& label : chunk->ahead.order) {
            order.push_back({label.score, chunk.get(), &label});
        }
    }
    std::ranges::stable_sort(order, std::greater<>{}, &Next::score);
    // Where each set's labels of this payload begin: its storage holds them all once built.
    std::map<label::Labels*, std::size_t> starts;
    for (const auto& chunk : _chunks) {
        starts.try_emplace(chunk->labels.get(), chunk->labels->labels.size());
    }
    for (const Next& next : order) {
        if (option.isCancelled()) {
            break;
        }
        Chunk& chunk = *next.chunk;
        ByteArray bytes = viewOf(chunk.body);
        std::shared_ptr<label::ILabel> built =
            chunk.isPacked
                ? buildLabel<std::int16_t>(bytes, *chunk.labels, option, chunk.dimension,
                                           *chunk.styles, chunk.layerNames, *next.label, _budget,
                                           _allowance)
                : buildLabel<float>(bytes, *chunk.labels, option, chunk.dimension, *chunk.styles,
                                    chunk.layerNames, *next.label, _budget, _allowance);
        if (built) {
            chunk.built.emplace_back(next.label->at, std::move(built));
        }
    }
    // Back in the payload's order: chunk after chunk, each as it holds them.
    for (const auto& [labels, start] : starts) {
        labels->labels.resize(start);
    }
    for (const auto& chunk : _chunks) {
        std::ranges::sort(chunk->built, {}, [](const auto& label) { return label.first; });
        for (auto& [at, label] : chunk->built) {
            chunk->labels->labels.push_back(std::move(label));
        }
        chunk->built.clear();
    }
    for (const auto& chunk : _chunks) {
        chunk->labels->ranges = {{chunk->name, 0, static_cast<int>(chunk->labels->labels.size())}};
    }
    _chunks.clear();
}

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
    _chunks.read(bytes, _option, name, dimension, isPacked, labels);
}

}  // namespace orvex::geometry::serialization::vyr
