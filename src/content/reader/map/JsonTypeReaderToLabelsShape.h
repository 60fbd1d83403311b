#pragma once

#include "content/reader/map/MapReaderBase.h"
#include "geometry/serialization/SearializationUtils.h"

namespace orvex::content::reader {

/// Builds the point labels of one tile's document on a worker, and delivers a
/// `LabelsContainerShape`. Its content type is "label": it serves all the label layers of a view,
/// each with the label styles set that bears its id. Its null data has no labels.
///
///     [{"category": "poi", "groups": [{"idType": "place", "labelType": "point", "labels": [
///         {"id": "7", "sid": "1", "score": 20, "x": 126.97, "y": 37.56, "z": 0, "w": 0,
///          "dpNames": ["City", "Hall"], "dpNameStyleOffsets": [0, 1],
///          "transform": {"rotation": 90, "translate": [5, 0]},
///          "badges": [{"id": "exit", "text": "3"}]}]}]}]
///
/// A category names the label styles and the policy, and "sid" a style among them. Any member may
/// be missing; one of the wrong kind leaves the tile without labels. Its labels, with the images
/// drawn for their texts and badges, are bounded as a tile's are: those past what one payload's
/// labels may take are left out, with one line, and the rest kept; where the labels of the process
/// have no room for them, they are all left out and the tile is asked for again once there is.
/// What a label keeps counts with it: its texts, cut to what it can draw before they are copied,
/// and its badges; a group's "idType" is kept once for all its labels.
class JsonTypeReaderToLabelsShape : public MapReaderBase {
public:
    /// What one label of a document takes at most that a real map sends: an id, a style, a score,
    /// a place and three names of 40 letters in a script of three bytes a letter, with their keys.
    static constexpr std::uint32_t kLongestLabelBytes = 512;
    /// The longest that a document may be once inflated: as many of the longest labels as a
    /// payload's labels may keep, each counted for its record alone (512 of them, 256 KiB). One
    /// past it is refused before it is parsed, with one line, and the tile has no labels. The
    /// local service's documents take 1.2 kB at most (the town's and Astana's, levels 10 to 20).
    static constexpr std::uint32_t kMaxDocumentBytes =
        static_cast<std::uint32_t>(geometry::serialization::kMaxPayloadLabelBytes /
                                   geometry::serialization::kLabelRecordBytes * kLongestLabelBytes);

    explicit JsonTypeReaderToLabelsShape(view::IRenderView* view);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// `kMaxDocumentBytes`, so that a compressed document is not inflated past it.
    std::uint32_t getLongestBody() const override { return kMaxDocumentBytes; }
};

}  // namespace orvex::content::reader
