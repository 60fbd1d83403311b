/*
 * Reads tag lists by matching each entry's key against the fields that a record names. The value
 * of an unknown key is still read past by its type, which keeps the cursor at the next entry.
 */
#include "geometry/serialization/vyr/Tags.h"

#include <cstdint>

#include "geometry/serialization/SearializationUtils.h"

namespace orvex::geometry::serialization::vyr {
namespace {

/// Says in which field of a record the entries of one key are kept.
template <class T>
struct Field {
    std::uint8_t key;
    T* value;
};

// Answers whether the key was this field's; the value is consumed only then.
template <class T>
bool tryRead(const Field<T>& field, std::uint8_t key, ValueType type, ByteArray& bytes) {
    if (key == field.key) {
        *field.value = SearializationUtils::readValue<T>(type, bytes);
    }
    return key == field.key;
}

template <class... T>
void readTags(ByteArray& bytes, const Field<T>&... fields) {
    for (int left = bytes.readUint8(); left > 0; --left) {
        [[maybe_unused]] const std::uint8_t key = bytes.readUint8();
        const auto type = static_cast<ValueType>(bytes.readUint8());
        // The fold stops at the first match, so a value is read once. Without fields it is false,
        // and every value is skipped.
        if (!(tryRead(fields, key, type, bytes) || ...)) {
            SearializationUtils::skipValue(type, bytes);
        }
    }
}

using Text = Field<std::string>;
using Number = Field<float>;

}  // namespace

void VectorTag::fromByteArray(ByteArray& bytes) {
    readTags(bytes, Text{1, &type}, Text{2, &id}, Number{4, &value}, Text{5, &zoneInfo});
}

// Keys that the list lacks leave their fields as they were.
void LabelTag::fromByteArray(ByteArray& bytes) {
    readTags(bytes, Text{1, &idType}, Text{2, &id}, Number{3, &rotation});
}

void skipTags(ByteArray& bytes) {
    readTags(bytes);
}

}  // namespace orvex::geometry::serialization::vyr
