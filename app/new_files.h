// The new files this program writes beside a file it rewrites: names no user gives a file,
// held by their writer while it lives, and what a dead run left of them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_service.h"

namespace penmap {

struct Program;

// A name for a new file beside name, unique to this run and to the call:
// name + ".penmap-" + 16 hexadecimal digits + ".new".
std::string new_file_name(std::string_view name);
// True when candidate is a name new_file_name(name) gives.
bool is_new_file_name(std::string_view name, std::string_view candidate);

// Removes the new files of name that dead runs left: plain files under such names that no
// live process holds. Folders, links and every other name are left alone. Returns the name
// of one that a live run holds (left as it is), or an empty string.
std::string remove_dead_new_files(platform::FileService& fs, std::string_view name);

// Makes a new file beside name and opens it as file number; the end path removes it until
// move_new_file has put it in place. Returns its name.
std::string create_new_file(Program& p, std::string_view name, int number);
// Closes file number, a new file, to disk, and hands it back still open: held on.
std::unique_ptr<platform::File> close_new_file(Program& p, int number);
// Moves the new file held over name in one step; it is no longer the end path's to remove.
// The caller puts the folder on disk.
void move_new_file(Program& p, std::unique_ptr<platform::File> held, const std::string& new_file,
                   std::string_view name);
// The new file made goes, if it is still there. REQUIRES: it is not open.
void remove_new_file(Program& p, const std::string& made);
// The end path: the file the run holds is let go, and every new file of this run not put in
// place goes. REQUIRES: no file is open.
void remove_new_files(Program& p);

// Writes name as a whole: write(number) writes its lines to a new file beside name, which is
// closed to disk, given name's access rights and moved over name in one step. False, having
// made nothing, when the folder takes no new file.
bool write_whole(Program& p, std::string_view name, int number,
                 const std::function<void(int number)>& write);

}  // namespace penmap
