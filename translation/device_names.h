// The names that Windows keeps for its devices. Whatever follows the name's
// first dot, "CON.srt" or "nul.pt.srt" is the console or the null device to
// every program that opens a file by its usual path (Notepad, the players,
// Explorer), although the file can exist on the disk, copied from a network
// drive or a Linux disk, and be reached through the extended-length form
// (extended_path.h). A pure rule on the name, the same on every system; only
// the Windows half of RealFileSystem acts on it.
#pragma once

#include <string_view>

namespace tradutor {

// Whether Windows takes the file name `name` (UTF-8, no folder) for a device:
// the part before its first dot, without the spaces at its end, is CON, PRN,
// AUX, NUL, COM1 to COM9 or LPT1 to LPT9 in any letter case, once the dots
// and spaces at the end of the whole name are set aside, as Windows sets
// them aside ("CON", "con.srt", "Nul.a.b", "AUX .srt", "COM1. ").
bool is_windows_device_name(std::string_view name);

}  // namespace tradutor
