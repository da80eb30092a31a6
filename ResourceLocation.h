#pragma once

#include <string>

// The application's resource folder: the executable's folder followed by
// "/../Resources", or the folder named by TARNIVELLE_RESOURCES when set.
std::string bundleResourcesLocation();
