#include "content/asset/AssetName.h"

#include <algorithm>
#include <vector>

#include "common/StringUtils.h"

namespace orvex::content::asset {

bool staysInsideBundle(const std::string& name) {
    // The system would end the path at a zero byte, and so might see a ".." that is none here.
    if (name.starts_with('/') || name.starts_with('\\') || name.find('\0') != std::string::npos) {
        return false;
    }
    std::vector<std::string> components;
    common::StringUtils::Tokenize(&components, name, "/\\");
    return std::ranges::find(components, "..") == components.end();
}

}  // namespace orvex::content::asset
