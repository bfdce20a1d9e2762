// The names of the files the tool keeps in its working folder.
#pragma once

#include <string_view>

#include "messages/definitions.h"

namespace penmap {

// The default definition file, written at every start.
inline constexpr std::string_view kDefaultDefFile = messages::kDefaultDefFile;
// The settings file: the definition file in use and the direction.
inline constexpr std::string_view kSettingsFile = "Penmap.cfg";

}  // namespace penmap
