#pragma once

#include <string>

namespace orvex::content::asset {

/// Whether a resource name, joined to the bundle's root, names something below that root. Names
/// come from downloaded documents, so one that is absolute or has a ".." component does not.
bool staysInsideBundle(const std::string& name);

}  // namespace orvex::content::asset
