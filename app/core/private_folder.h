// The program's private temporary folder: files taken out to be opened or dragged out of the window
// go there. One per running program, made on first use in the system's temporary folder, readable by
// the user alone, and removed with everything in it when the window closes.
#pragma once

#include <filesystem>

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
    unsigned taken_ = 0;
};

}  // namespace zuv::app
