#pragma once

#include <orvex/maps/Coordinates.h>

#include <concepts>

namespace orvex::maps {

/// The arithmetic behind `MapCoordConverter`, which describes the systems. Called on any thread.
class OXCoordConverterProtocol {
public:
    virtual ~OXCoordConverterProtocol() = default;

    // Each takes one coordinate and gives it in the other system, in the units that
    // `MapCoordConverter` lists.

    virtual CartesianCoordinate fromWGS84ToWTM(GeoCoordinate wgs) const = 0;
    virtual CartesianCoordinate fromWGS84ToWNubra(GeoCoordinate wgs) const = 0;
    virtual CartesianCoordinate fromWGS84ToOrvex(GeoCoordinate wgs) const = 0;

    virtual GeoCoordinate fromWTMToWGS84(CartesianCoordinate wtm) const = 0;
    virtual CartesianCoordinate fromWTMToWNubra(CartesianCoordinate wtm) const = 0;
    virtual CartesianCoordinate fromWTMToOrvex(CartesianCoordinate wtm) const = 0;

    virtual GeoCoordinate fromWNubraToWGS84(CartesianCoordinate wnubra) const = 0;
    virtual CartesianCoordinate fromWNubraToWTM(CartesianCoordinate wnubra) const = 0;
    virtual CartesianCoordinate fromWNubraToOrvex(CartesianCoordinate wnubra) const = 0;

    virtual GeoCoordinate fromOrvexToWGS84(CartesianCoordinate orvex) const = 0;
    virtual CartesianCoordinate fromOrvexToWTM(CartesianCoordinate orvex) const = 0;
    virtual CartesianCoordinate fromOrvexToWNubra(CartesianCoordinate orvex) const = 0;
};

/// Says which converter the public API uses. It starts out with the framework's own. Any thread.
/// Registering and asking allocate nothing, and so never fail.
class CoordConverter {
public:
    /// Replaces the converter with the one instance of `Type`.
    template <std::derived_from<OXCoordConverterProtocol> Type>
    static void registerType() {
        static const Type instance{};
        _register(instance);
    }

    /// Ask at each use; the answer may change.
    static const OXCoordConverterProtocol& registered();

private:
    static void _register(const OXCoordConverterProtocol& converter);
};

}  // namespace orvex::maps
