// penmap-icon FILE: writes the tool's icon as a Windows icon file (platform/win32/penmap.ico
// is made with it and checked against it by tools_icon_test).
#include <fstream>
#include <iostream>

#include "platform/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: penmap-icon FILE.ico\n";
    return 2;
  }
  const std::string bytes = penmap::platform::icon_file_bytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "penmap-icon: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
