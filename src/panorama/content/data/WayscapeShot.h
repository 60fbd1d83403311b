#pragma once

#include <string>

#include "panorama/content/data/PanoramaResultBase.h"

namespace orvex::content::data {

/// What a panorama and an older panorama of its place share: the picture, when and with what it
/// was shot, and where it stands.
class WayscapeShot : public PanoramaResultBase {
public:
    void changeDataStringFormat() override;

    const std::string& getPanoId() const { return _panoId; }
    const std::string& getDate() const { return _date; }
    const std::string& getImagePath() const { return _imagePath; }
    const std::string& getShotTool() const { return _shotTool; }
    /// Metres of the EPSG:5181 grid.
    double getPhotoX() const { return _photoX; }
    double getPhotoY() const { return _photoY; }
    /// Degrees clockwise from north: the bearing of the left edge of the picture.
    double getAngle() const { return _angle; }
    /// Web Mercator metres, z = 0.
    math::Vector3d getPosition() const { return _position; }

protected:
    /// Reads the shot's members, the date as raw text; `source` names the record in the log.
    /// Returns whether the object had a date.
    bool _readShot(const Json::Value& value, const char* source);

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
