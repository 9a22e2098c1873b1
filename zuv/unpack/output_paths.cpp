#include "zuv/unpack/output_paths.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/io/output_file_internal.h"
#include "zuv/read/stored_name.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
using NativeChar = fs::path::value_type;

// A native character's code: UTF-16 units on Windows, bytes elsewhere.
char32_t Code(NativeChar c) { return static_cast<char32_t>(static_cast<std::make_unsigned_t<NativeChar>>(c)); }

bool IsReservedDeviceName(std::basic_string_view<NativeChar> base) {
    // COM and LPT take a digit or a superscript one, two or three.
    static constexpr std::array<std::string_view, 6> Devices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    auto upper = [](NativeChar c) { return Code(c) >= 'a' && Code(c) <= 'z' ? Code(c) - 'a' + 'A' : Code(c); };
    auto equals = [&](std::string_view device) {
        return base.size() == device.size() &&
               std::equal(base.begin(), base.end(), device.begin(), [&](auto c, char d) { return upper(c) == char32_t(d); });
    };
    if (std::any_of(Devices.begin(), Devices.end(), equals)) return true;
    if (base.size() != 4 && !(sizeof(NativeChar) == 1 && base.size() == 5)) return false;
    const bool portName = (upper(base[0]) == 'C' && upper(base[1]) == 'O' && upper(base[2]) == 'M') ||
                          (upper(base[0]) == 'L' && upper(base[1]) == 'P' && upper(base[2]) == 'T');
    if (!portName) return false;
    if (base.size() == 4) {
        const char32_t last = upper(base[3]);
        return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
    }
    // A superscript in UTF-8, where the native text is bytes.
    return Code(base[3]) == 0xC2 && (Code(base[4]) == 0xB9 || Code(base[4]) == 0xB2 || Code(base[4]) == 0xB3);
}

// The length of the temporary file name that OutputFile makes beside an output file, with its separator.
constexpr std::size_t TemporaryNameLength = 1 + 26;
}  // namespace

fs::path PackageFolderName(const fs::path& package) {
    // Not stem(): a name that is only an extension (".zuv") must give an empty folder name.
    fs::path::string_type name = package.filename().native();
    if (auto dot = name.rfind(fs::path::value_type('.')); dot != fs::path::string_type::npos) name.erase(dot);
    return fs::path(name);
}

fs::path PackageFolder(const fs::path& destination, const fs::path& package) {
    const fs::path name = PackageFolderName(package);
    const fs::path::string_type& text = name.native();
    if (ActsAsParent(std::basic_string_view<fs::path::value_type>(text))) {
        throw UnsafePackageFolderError(native::PathText(package.filename()));
    }
    if (text.empty() || name == fs::path(".")) return destination;
    if (native::SkipsWindowsUnholdableNames && WindowsCannotHold(text)) {
        throw UnholdablePackageFolderError(native::PathText(package.filename()), native::PathText(name));
    }
    return destination / name;
}

bool WindowsCannotHold(std::basic_string_view<NativeChar> component) {
    if (component.empty()) return false;
    // "." alone is no name but the folder itself, which the path rules deal with.
    const char32_t last = Code(component.back());
    if (last == '.' || last == ' ') return component.size() > 1 || last == ' ';
    for (const NativeChar c : component) {
        if (Code(c) < 0x20) return true;
        switch (Code(c)) {
            case '<': case '>': case ':': case '"': case '|': case '?': case '*': return true;
            default: break;
        }
    }
    // The device name is what stands before the first ".", with the spaces before it dropped.
    auto base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    return IsReservedDeviceName(base);
}

EntryPathText EntryOutputPathText(NativeView packageFolder, std::string_view storedName) {
    // The path is built one component at a time, so that "\" separates folders on POSIX too and an
    // empty or "." component (as in "a//b" or "./a") adds nothing. Each component is decoded alone, as
    // a separator byte may be part of a character in some ANSI code pages.
    EntryPathText paths;
    NativeText& text = paths.file;
    text.reserve(packageFolder.size() + storedName.size() + 2);
    text.append(packageFolder);
    auto isNativeSeparator = [](fs::path::value_type c) {
        return c == fs::path::preferred_separator || c == fs::path::value_type('/');
    };
    // A separator before each component, unless the text is empty or ends in one already (a root).
    auto separate = [&] {
        if (!text.empty() && !isNativeSeparator(text.back())) text.push_back(fs::path::preferred_separator);
    };
    auto noteHoldable = [&](std::size_t from) {
        if constexpr (native::SkipsWindowsUnholdableNames) {
            paths.windowsCannotHold = paths.windowsCannotHold || WindowsCannotHold(NativeView(text).substr(from));
        } else {
            (void)from;
        }
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < storedName.size(); ++i) {
        if (IsNameSeparator(storedName[i])) {
            std::string_view component = storedName.substr(start, i - start);
            if (!component.empty() && component != ".") {
                separate();
                const std::size_t from = text.size();
                native::AppendStoredName(text, component);
                noteHoldable(from);
            }
            start = i + 1;
        }
    }
    paths.folderLength = text.size();
    // A name without a file part names its folder: OutputPathFailure refuses it.
    separate();
    paths.nameStart = text.size();
    native::AppendStoredName(text, storedName.substr(start));
    noteHoldable(paths.nameStart);
    return paths;
}

EntryPaths EntryOutputPaths(const fs::path& packageFolder, std::string_view storedName) {
    EntryPathText text = EntryOutputPathText(packageFolder.native(), storedName);
    return EntryPaths{fs::path(text.folder()), fs::path(std::move(text.file)), text.windowsCannotHold};
}

std::optional<Error> OutputPathFailure(const EntryPathText& paths) {
    const NativeView name = paths.fileName();
    const fs::path::value_type dot = '.';
    if (name.empty() || name == NativeView(&dot, 1) || (name.size() == 2 && name[0] == dot && name[1] == dot)) {
        return CannotCreateFile(native::PathText(fs::path(paths.file)), native::NamesAFolderError());
    }
    // One pass over the text, since this runs for every entry: the longest component, and where the
    // file's folder ends (its temporary file goes there).
    const NativeText& text = paths.file;
    std::size_t longest = 0;
    std::size_t folderEnd = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == fs::path::preferred_separator || text[i] == fs::path::value_type('/')) {
            longest = std::max(longest, i - start);
            if (i < text.size()) folderEnd = i;
            start = i + 1;
        }
    }
    const bool tooLong = longest > native::MaxComponentLength() ||
                         std::max(text.size(), folderEnd + TemporaryNameLength) > native::MaxPathLength();
    if (tooLong) return CannotCreateFile(native::PathText(fs::path(paths.file)), native::NameTooLongError());
    return std::nullopt;
}

std::optional<SkipReason> NameSkipReason(std::string_view storedName) {
    if (IsUnsafeName(storedName)) return SkipReason::UnsafeName;
    const fs::path::value_type here = '.';
    return NameSkipReason(false, EntryOutputPathText(NativeView(&here, 1), storedName));
}

std::optional<SkipReason> NameSkipReason(bool unsafe, const EntryPathText& paths) {
    if (unsafe) return SkipReason::UnsafeName;
    if (native::SkipsWindowsUnholdableNames && paths.windowsCannotHold) return SkipReason::WindowsCannotHold;
    if (IsTemporaryName(paths.fileName())) return SkipReason::TemporaryName;
    return std::nullopt;
}

}  // namespace zuv
