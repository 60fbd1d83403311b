/*
 * Builds JSON objects from pairs and writes values as text without line breaks.
 */
#include "service/Json.h"

#include <json/writer.h>

namespace orvex::service {

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value result(Json::objectValue);
    for (const auto& [name, value] : members) {
        // A name given twice keeps its last value.
        result[name] = value;
    }
    return result;
}

std::string toText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation also drops the line breaks.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["precision"] = 11;  // a millimetre, in degrees
    return Json::writeString(builder, value);
}

}  // namespace orvex::service
