#pragma once

#include <cstddef>

#include <memory>
#include <string>
#include <vector>

#include "panorama/content/data/PanoramaResultBase.h"
#include "panorama/content/data/WayscapePast.h"
#include "panorama/content/data/WayscapeShot.h"

namespace orvex::content::data {

/// A neighbouring panorama that an arrow of a result leads to.
class WayscapeSpot : public PanoramaResultBase {
public:
    /// A street name longer than `WayscapeResult::kMaxStreetNameBytes` is left empty.
    void updateWithJsonValue(const Json::Value& value) override;
    void changeDataStringFormat() override {}

    const std::string& getPanoId() const { return _panoId; }
    const std::string& getStreetName() const { return _streetName; }
    double getPhotoX() const { return _photoX; }
    double getPhotoY() const { return _photoY; }
    /// Degrees clockwise from north, from the result towards this panorama.
    double getAngle() const { return _angle; }
    /// Web Mercator metres, z = 0.
    math::Vector3d getPosition() const { return _position; }

private:
    friend class WayscapeResult;

    /// Returns whether the street name was too long to keep.
    bool _read(const Json::Value& value);

    std::string _panoId;
    std::string _streetName;
    double _photoX = 0;
    double _photoY = 0;
    double _angle = 0;
    math::Vector3d _position;
};

/// One panorama as the service describes it: where it was taken, its pictures, the panoramas
/// that its arrows lead to and the older panoramas of its place.
class WayscapeResult : public WayscapeShot {
public:
    /// The neighbours that a panorama may link to. Each becomes an arrow and a road name with a
    /// texture of its own; the bundle's arrows point eight ways, and the service's panoramas have
    /// two neighbours at most. The spots past this number are dropped, with one error line.
    static constexpr std::size_t kMaxSpots = 8;
    /// The older panoramas that a result keeps, the newest. The service's places have a few, one
    /// for each time that the street was photographed again; the host is told each past with the
    /// result's address, and a past keeps a few hundred bytes. Those past this number, the
    /// oldest, are dropped with one error line.
    static constexpr std::size_t kMaxPasts = 64;
    /// The service's addresses and street names are some tens of bytes. A longer address, which
    /// the host is told once for each past, or a longer street name, which becomes the picture of
    /// a road name, is left empty, with one error line for the record.
    static constexpr std::size_t kMaxAddressBytes = 1024;
    static constexpr std::size_t kMaxStreetNameBytes = 256;

    /// Appends to the spots and pasts that the record already has, within the bounds above.
    void updateWithJsonValue(const Json::Value& value) override;

    const std::string& getAddress() const { return _address; }
    const std::string& getStreetName() const { return _streetName; }
    const std::string& getAreaType() const { return _areaType; }
    const std::vector<std::shared_ptr<WayscapeSpot>>& getSpots() const { return _spots; }
    /// Newest first.
    const std::vector<std::shared_ptr<WayscapePast>>& getPastStreets() const { return _pasts; }

private:
    /// Appends the newest of the pasts of `value` that there is room for; returns how many were
    /// dropped.
    std::size_t _readPasts(const Json::Value& value);

    std::string _address;
    std::string _streetName;
    std::string _areaType;
    std::vector<std::shared_ptr<WayscapeSpot>> _spots;
    std::vector<std::shared_ptr<WayscapePast>> _pasts;
};

/// The panoramas around a place, in the service's order.
class WayscapeRangeSearchResult : public PanoramaResultBase {
public:
    /// The panoramas that a search keeps, the first that it lists. The framework asks for one at a
    /// time and takes the first; each may hold up to `WayscapeResult::kMaxPasts` pasts, so that a
    /// list of thousands of a few bytes each would keep a hundred megabytes in the memory cache for
    /// each place asked about. Those past this number are dropped, with one error line.
    static constexpr std::size_t kMaxResults = 16;

    /// Reads the "streetList" of a "street_view" object, appending to what the record holds,
    /// within the bound above.
    void updateWithJsonValue(const Json::Value& value) override;

    /// The same, but passes over each panorama whose id is empty or stands for no panorama, which
    /// could be neither shown nor asked for again; those take no room of the bound. Every entry of
    /// the list is looked at, for its id only where there is no room: the answer's size bounds
    /// their count.
    void readUsable(const Json::Value& value);
    void changeDataStringFormat() override {}

    void addResult(std::shared_ptr<WayscapeResult> result) {
        _results.push_back(std::move(result));
    }
    /// `index` lies in 0 to `getCount() - 1`.
    const std::shared_ptr<WayscapeResult>& getResult(std::int32_t index) const {
        return _results[static_cast<std::size_t>(index)];
    }
    const std::vector<std::shared_ptr<WayscapeResult>>& getResults() const { return _results; }
    std::int32_t getCount() const { return static_cast<std::int32_t>(_results.size()); }

private:
    void _read(const Json::Value& value, bool usableOnly);

    std::vector<std::shared_ptr<WayscapeResult>> _results;
};

}  // namespace orvex::content::data
