#pragma once

#include <string>

#include "geometry/serialization/SerializationFwd.h"

// A tag list is a count, then a key, a value type and a value for each entry. A later entry
// overwrites an earlier one, and keys that a record does not know are passed over.

namespace orvex::geometry::serialization::vyr {

/// The names under which a pickable polygon carries its tags.
inline constexpr const char* kIdProperty = "id";
inline constexpr const char* kTypeProperty = "type";
inline constexpr const char* kZoneInfoProperty = "zone_info";

/// The tags of a line or a polygon.
struct VectorTag {
    std::string type;
    std::string id;
    float value = 0;
    std::string zoneInfo;

    void fromByteArray(ByteArray& bytes);
};

/// The tags of a label, or the defaults of a chunk of labels.
struct LabelTag {
    std::string idType;
    std::string id;
    float rotation = 0;  ///< Degrees.

    void fromByteArray(ByteArray& bytes);
};

/// Passes over a list of which nothing is used, as those of meshes are.
void skipTags(ByteArray& bytes);

}  // namespace orvex::geometry::serialization::vyr
