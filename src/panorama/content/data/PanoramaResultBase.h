#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "base/object/ObjectBase.h"
#include "math/algebra/Vector3.h"

namespace orvex::scene::panorama {

/// The panorama id that stands for no panorama.
inline constexpr const char* INVALID_PANOID = "0";

}  // namespace orvex::scene::panorama

namespace orvex::common {

/// A record that fills itself from one JSON object of a document.
class JsonCppMapping : public base::object::ObjectBase<base::object::IObject> {
public:
    /// Never fails: a member that is missing or of a kind that can't be read leaves its field.
    virtual void updateWithJsonValue(const Json::Value& value) = 0;
};

}  // namespace orvex::common

namespace orvex::content::data {

/// A record of the panorama service. Filled on the thread that reads it, then only read.
class IPanoramaResult : public common::JsonCppMapping {
public:
    virtual std::int32_t getErrorCode() const = 0;
    virtual void setErrorCode(std::int32_t code) = 0;
    /// Rewrites the shot date into its display form, such as "2021.07".
    virtual void changeDataStringFormat() = 0;
};

/// What every panorama record holds: how it came to be.
class PanoramaResultBase : public IPanoramaResult {
public:
    /// Read from a document.
    static constexpr std::int32_t kRead = 0;
    /// The document held no panorama.
    static constexpr std::int32_t kNoPanorama = 2;
    /// There was no usable data.
    static constexpr std::int32_t kNoData = 3;

    std::int32_t getErrorCode() const override { return _errorCode; }
    void setErrorCode(std::int32_t code) override { _errorCode = code; }

    /// From the planar grid of the service (EPSG:5181 metres) to Web Mercator metres, z = 0.
    static math::Vector3d photoXYto3857(double x, double y);

private:
    std::int32_t _errorCode = kRead;
};

/// How the service's documents are read: every value as text, whatever its JSON kind.
namespace json {

/// The member as text: a string unchanged, a number or a boolean in its JSON form. False, leaving
/// `text` alone, when the member is missing, null, or an object or an array.
bool readText(const Json::Value& object, const char* key, std::string& text);

/// The decimal number that begins the member's text; 0 for text that begins with none, or for a
/// number that is not finite. False, leaving `number` alone, as for `readText`.
bool readNumber(const Json::Value& object, const char* key, double& number);

/// The member if it is an array, else an empty one.
const Json::Value& arrayMember(const Json::Value& object, const char* key);

/// The member if it is an object, else null.
const Json::Value& objectMember(const Json::Value& object, const char* key);

/// "2021-07-15 10:20:30" as "2021.07". Text of fewer than two parts stays as it is.
std::string displayDate(const std::string& date);

}  // namespace json

}  // namespace orvex::content::data
