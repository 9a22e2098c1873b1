// An image list of the tool bar, owned: destroyed with the window that holds it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

namespace zuv::app {

class ImageList {
public:
    // 16 x 16 images with a transparency mask, loaded from the program's icon resources `ids`, in order.
    explicit ImageList(std::initializer_list<int> ids);
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    HIMAGELIST Handle() const { return handle_; }

private:
    HIMAGELIST handle_;
};

}  // namespace zuv::app
