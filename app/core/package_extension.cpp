/*
 * Decides from a name's text alone whether a dropped file is a package, scanning backward from its
 * end to find the extension.
 */
#include "app/core/package_extension.h"

namespace zuv::app {

bool HasPackageExtension(const std::filesystem::path& name) {
    const std::filesystem::path::string_type& text = name.native();
    for (std::size_t i = text.size(); i-- > 0;) {
        const auto c = text[i];
        if (c == '.') {
            const std::filesystem::path::string_type extension = text.substr(i);
            // Checks exact lowercase bytes: scanning from the end stops at the last dot, so
            // "a.b.zuv" gives ".zuv" and passes, while ".ZUV" fails.
            return extension.size() == 4 && extension[1] == 'z' && extension[2] == 'u' && extension[3] == 'v';
        }
        // A dot before the last backslash or colon lies in a folder or drive part, so no extension
        // follows it.
        if (c == '\\' || c == ':') return false;
    }
    return false;
}

}  // namespace zuv::app
