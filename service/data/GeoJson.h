#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/data/Feature.h"

namespace orvex::service {

struct GeoJsonData {
    std::vector<Feature> features;  ///< A multi-geometry gives one for each of its parts.
    std::size_t skipped = 0;        ///< Features that made no sense.
};

/// Reads a FeatureCollection, with the properties that service/README.md lists. Throws
/// `std::runtime_error` with a one-line reason when the text is no such thing.
GeoJsonData parseGeoJson(std::string_view text);

/// The same from a file, plain or gzip.
GeoJsonData readGeoJson(const std::string& path);

/// A FeatureCollection that `parseGeoJson` reads back as `features`, one feature each, so that
/// data made here can be served by a build that reads only files. A feature of no kind that the
/// reader knows (the ground) is left out.
std::string writeGeoJson(const std::vector<Feature>& features);

/// For a program's "--data": the file's features, or the sample town for an empty path. It says on
/// standard error how many it skipped.
std::vector<Feature> loadFeatures(const std::string& path);

}  // namespace orvex::service
