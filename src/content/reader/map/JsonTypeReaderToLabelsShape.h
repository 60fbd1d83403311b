#pragma once

#include "content/reader/map/MapReaderBase.h"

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
    /// The longest that a document may be once inflated: one past it is refused before it is
    /// parsed, with one line, and the tile has no labels. A document that the payload's labels
    /// could hold whole is some hundreds of kilobytes at most (a label of 40 letters in each of
    /// three lines is 300 bytes, and the labels take 4 KiB each of their 2 MiB); the local
    /// service's densest take 135 kB.
    static constexpr std::uint32_t kMaxDocumentBytes = 1024 * 1024;

    explicit JsonTypeReaderToLabelsShape(view::IRenderView* view);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// `kMaxDocumentBytes`, so that a compressed document is not inflated past it.
    std::uint32_t getLongestBody() const override { return kMaxDocumentBytes; }
};

}  // namespace orvex::content::reader
