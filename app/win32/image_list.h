// An image list of the tool bar, owned: destroyed with the window that holds it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <vector>

namespace zuv::app {

class ImageList {
public:
    // Images of `size` x `size` pixels with a transparency mask, loaded from the program's icon
    // resources `ids`, in order, each from the icon's picture that fits that size.
    ImageList(std::initializer_list<int> ids, int size);
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    HIMAGELIST Handle() const { return handle_; }
    int Size() const { return size_; }
    // The same pictures at `size`, in a new list: the old one is destroyed, so whatever showed it must
    // be given the new Handle before it draws again.
    void Load(int size);

private:
    std::vector<int> ids_;
    HIMAGELIST handle_ = nullptr;
    int size_ = 0;
};

}  // namespace zuv::app
