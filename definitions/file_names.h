// The names of the files the tool keeps in its working folder.
#pragma once

#include <string_view>

#include "messages/definitions.h"

namespace penmap {

// The default definition file, written at every start.
inline constexpr std::string_view kDefaultDefFile = messages::kDefaultDefFile;
// The settings file: the definition file in use and the direction.
inline constexpr std::string_view kSettingsFile = "Penmap.cfg";
// The drawing exchange file a conversion rewrites, and its header.
inline constexpr std::string_view kDrawingFile = "kuv_temp.pt";
inline constexpr std::string_view kHeaderFile = "kuv_temp.txt";
// The working copies of them that earlier versions made while they converted.
inline constexpr std::string_view kDrawingCopy = "kuv_temp.pt1";
inline constexpr std::string_view kHeaderCopy = "kuv_temp.tmp";

}  // namespace penmap
