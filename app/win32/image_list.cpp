#include "app/win32/image_list.h"

#include <stdexcept>

namespace zuv::app {

namespace {
constexpr int PictureSize = 16;
}  // namespace

ImageList::ImageList(std::initializer_list<int> ids)
    : handle_(::ImageList_Create(PictureSize, PictureSize, ILC_COLOR32 | ILC_MASK, static_cast<int>(ids.size()), 0)) {
    if (!handle_) throw std::runtime_error("Cannot create an image list");
    for (const int id : ids) {
        // Shared icons belong to the module and need no clean-up; the list keeps its own copy.
        HICON icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                     PictureSize, PictureSize, LR_SHARED));
        if (!icon || ::ImageList_ReplaceIcon(handle_, -1, icon) < 0) {
            ::ImageList_Destroy(handle_);
            throw std::runtime_error("Cannot load tool bar picture " + std::to_string(id));
        }
    }
}

ImageList::~ImageList() {
    ::ImageList_Destroy(handle_);
}

}  // namespace zuv::app
