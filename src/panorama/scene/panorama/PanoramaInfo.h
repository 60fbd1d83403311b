#pragma once

#include <string>

#include "math/algebra/Vector3.h"

namespace orvex::scene::panorama {

/// The panorama that a panorama view shows or moves to. Each panorama gets a record of its own,
/// which is not changed once it is handed to the terrain.
class PanoramaInfo {
public:
    virtual ~PanoramaInfo() = default;

    const std::string& getPanoId() const { return _panoId; }
    void setPanoId(std::string panoId) { _panoId = std::move(panoId); }

    /// The base of the names of its pictures, such as "/2021/07/P101".
    std::string getImagePath() const { return _imagePath; }
    void setImagePath(std::string imagePath) { _imagePath = std::move(imagePath); }

    std::string getVersion() const { return _version; }
    void setVersion(std::string version) { _version = std::move(version); }

    /// Whether its camera leaves a vehicle in the picture that masks hide.
    bool getShotTool() const { return _shotTool; }
    /// True for the capture devices "102", "200" and "202".
    void setShotTool(const std::string& device);

    /// Web Mercator metres: where the panorama was taken.
    const math::Vector3d& getPanoCoord() const { return _panoCoord; }
    void setPanoCoord(const math::Vector3d& coordinate) { _panoCoord = coordinate; }

    /// Where its tiles are first placed: where the previous panorama stood.
    const math::Vector3d& getNodeCoord() const { return _nodeCoord; }
    void setNodeCoord(const math::Vector3d& coordinate) { _nodeCoord = coordinate; }

private:
    std::string _panoId = "0";
    std::string _imagePath;
    std::string _version;
    bool _shotTool = false;
    math::Vector3d _panoCoord;
    math::Vector3d _nodeCoord;
};

}  // namespace orvex::scene::panorama
