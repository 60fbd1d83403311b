#pragma once

#include <string>

#include "panorama/content/data/PanoramaResultBase.h"

namespace orvex::content::data {

/// An older panorama taken at the place of a result. Its owner formats its date, after sorting by
/// the raw text.
class WayscapePast : public PanoramaResultBase {
public:
    void updateWithJsonValue(const Json::Value& value) override;
    void changeDataStringFormat() override;

    const std::string& getPanoId() const { return _panoId; }
    const std::string& getDate() const { return _date; }
    const std::string& getImagePath() const { return _imagePath; }
    const std::string& getShotTool() const { return _shotTool; }
    double getPhotoX() const { return _photoX; }
    double getPhotoY() const { return _photoY; }
    double getAngle() const { return _angle; }
    math::Vector3d getPosition() const { return _position; }

private:
    std::string _panoId;
    std::string _date;
    std::string _imagePath;
    std::string _shotTool;
    double _photoX = 0;
    double _photoY = 0;
    double _angle = 0;
    math::Vector3d _position;
};

}  // namespace orvex::content::data
