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
class JsonTypeReaderToLabelsShape : public MapReaderBase {
public:
    explicit JsonTypeReaderToLabelsShape(view::IRenderView* view);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
};

}  // namespace orvex::content::reader
