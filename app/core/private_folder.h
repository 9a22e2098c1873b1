// The program's private temporary folder: files taken out to be opened or dragged out of the window
// go there. One per running program, made on first use in the system's temporary folder, in one step
// readable by the user alone, and removed with everything in it when the window closes.
//
// Its name, "zuv-unpacker-PID-XXXXXX", says which process made it, so that a later start can remove the
// folders of runs that ended without removing theirs (killed, or the system went down meanwhile). Where
// the system can lock a folder (POSIX), the running program also holds its folder, so that no other
// start removes it, whatever process numbers that one sees (another PID namespace).
#pragma once

#include <filesystem>

#include "zuv/io/native_file_internal.h"

namespace zuv::app {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder() { Remove(); }

    // A new, empty folder inside the private folder (made first when needed), so that a file taken out
    // again never meets one that another program still holds open. Throws zuv::Error when it cannot be made.
    std::filesystem::path NewFolder();
    // The private folder, or empty before first use.
    const std::filesystem::path& Path() const { return path_; }
    // Whether `file` lies inside the private folder (by its path as given).
    bool Holds(const std::filesystem::path& file) const;
    // Removes the folder and its files; the next NewFolder makes a new one.
    void Remove();

private:
    std::filesystem::path path_;
    zuv::native::Handle hold_ = zuv::native::InvalidHandle;
    unsigned taken_ = 0;
};

// Removes from `temporary` (the system's temporary folder by default) the private folders of this
// program's earlier runs whose process has ended: folders of this user, named as PrivateFolder names
// them, never a link. A folder whose process still runs stays, and so does one whose number a newer
// process has taken meanwhile, until a later start finds that one ended too. What cannot be removed
// (a file another program holds open on Windows) stays for a later start: housekeeping never stops
// the window.
void RemoveFoldersOfEndedRuns();
void RemoveFoldersOfEndedRuns(const std::filesystem::path& temporary);

}  // namespace zuv::app
