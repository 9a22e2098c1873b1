#include "app/win32/image_list.h"

#include <stdexcept>
#include <string>

namespace zuv::app {

ImageList::ImageList(std::initializer_list<int> ids, int size) : ids_(ids) {
    Load(size);
}

ImageList::~ImageList() {
    if (handle_) ::ImageList_Destroy(handle_);
}

void ImageList::Load(int size) {
    HIMAGELIST list = ::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, static_cast<int>(ids_.size()), 0);
    if (!list) throw std::runtime_error("Cannot create an image list");
    for (const int id : ids_) {
        // Not shared: a shared icon keeps the size it was first loaded at. The list keeps its own copy.
        HICON icon = static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        const bool added = icon && ::ImageList_ReplaceIcon(list, -1, icon) >= 0;
        if (icon) ::DestroyIcon(icon);
        if (!added) {
            ::ImageList_Destroy(list);
            throw std::runtime_error("Cannot load tool bar picture " + std::to_string(id));
        }
    }
    if (handle_) ::ImageList_Destroy(handle_);
    handle_ = list;
    size_ = size;
}

}  // namespace zuv::app
