#include "zuv/create/package_sources.h"

#include <algorithm>
#include <system_error>
#include <type_traits>

#include "zuv/io/ansi_text.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/read/stored_name.h"
#include "zuv/create/package_writer.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& path, const std::string& why) {
    throw PackageWriteError("cannot store \"" + native::PathText(path) + "\": " + why);
}

// The stored name in front of the files below a folder. A folder's name that the stored text cannot
// represent stops the package only where a file below it is stored: what is passed over below it
// never does.
struct StoredPrefix {
    std::string text;
    std::optional<fs::path> unrepresentable;  // the folder, as shown, whose name cannot be stored
};

class Collector {
public:
    Collector(const PassedOverNotice& notice, const ModeLostNotice& modeLost) : notice_(notice), modeLost_(modeLost) {}

    void Input(const fs::path& at) {
        std::error_code error;
        // Links are followed where the user names them.
        const fs::file_status status = fs::status(at, error);
        if (error) Refuse(at, error.message());
        // Canonical once per input, so that every file below it has its canonical path without asking
        // the system again: the walk below follows no link.
        const fs::path root = fs::canonical(at, error);
        if (error) Refuse(at, error.message());
        const StoredPrefix prefix = Prefix(at);
        const std::size_t rootIndex = sources_.AddRoot(root.native());
        if (fs::is_directory(status)) {
            Walk(root, {}, at, prefix, rootIndex);
        } else if (fs::is_regular_file(status)) {
            const std::uintmax_t size = fs::file_size(root, error);
            if (error) Refuse(at, error.message());
            Add(rootIndex, {}, at, Stored(prefix, at), size, status.permissions());
        } else {
            Refuse(at, "it is neither a file nor a folder");
        }
    }

    PackageSources Sorted() {
        if (const std::optional<std::size_t> twice = sources_.Sort()) {
            Refuse(sources_.File(*twice + 1),
                   "another input is stored as \"" + AnsiToUtf8(sources_[*twice].storedName) + "\" too");
        }
        return std::move(sources_);
    }

private:
    [[noreturn]] static void RefuseName(const fs::path& shown) {
        Refuse(shown, std::string("its name has a character that ") + native::StoredTextCodePage + " cannot represent");
    }

    // The prefix for the files below the folder `name` in `outer`.
    static StoredPrefix Below(const StoredPrefix& outer, const fs::path& shown, const fs::path& name) {
        if (outer.unrepresentable) return outer;
        std::optional<std::string> text = native::StoredTextOfName(name);
        if (!text) return StoredPrefix{{}, shown};
        return StoredPrefix{outer.text.empty() ? std::move(*text) : outer.text + "/" + *text, std::nullopt};
    }

    // The stored name of the file `shown`, `name` below `prefix` (or the prefix itself, for a named file).
    static std::string Stored(const StoredPrefix& prefix, const fs::path& shown, const fs::path& name = {}) {
        if (prefix.unrepresentable) RefuseName(*prefix.unrepresentable);
        if (name.empty()) return prefix.text;
        std::optional<std::string> text = native::StoredTextOfName(name);
        if (!text) RefuseName(shown);
        return prefix.text.empty() ? std::move(*text) : prefix.text + "/" + *text;
    }

    // A named folder's own name goes in front of the names below it; "." and ".." name a folder by
    // where it is, so the names below them go in as they are.
    static StoredPrefix Prefix(const fs::path& at) {
        fs::path named = at;
        while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();  // "data/"
        const fs::path name = named.filename();
        if (name.empty() || name == "." || name == "..") return {};
        return Below({}, at, name);
    }

    // `folder` is canonical, `relative` below the root `rootIndex`; `shown` is the same folder as the user
    // named it, for messages.
    void Walk(const fs::path& folder, const fs::path& relative, const fs::path& shown, const StoredPrefix& prefix,
              std::size_t rootIndex) {
        std::error_code error;
        // The children's names and kinds only, read before any of them is looked into, so that one
        // folder is open at a time however deep the tree is.
        struct Child {
            fs::path name;
            fs::file_status status;
        };
        std::vector<Child> children;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::file_status status = it->symlink_status(error);
            if (error) Refuse(shown / it->path().filename(), error.message());
            children.push_back({it->path().filename(), status});
        }
        if (error) Refuse(shown, "the folder cannot be read: " + error.message());
        if (children.empty()) notice_(shown, PassedOver::EmptyFolder);
        // The kind of each child is told before its name: a name is stored only for what is stored.
        for (const Child& child : children) {
            const fs::path& name = child.name;
            const fs::path childShown = shown / name;
            const fs::file_status status = child.status;
            if (fs::is_symlink(status)) {
                notice_(childShown, PassedOver::Link);
            } else if (fs::is_directory(status)) {
                Walk(folder / name, relative / name, childShown, Below(prefix, childShown, name), rootIndex);
            } else if (fs::is_regular_file(status)) {
                const std::uintmax_t size = fs::file_size(folder / name, error);
                if (error) Refuse(childShown, error.message());
                Add(rootIndex, relative / name, childShown, Stored(prefix, childShown, name), size, status.permissions());
            } else {
                notice_(childShown, PassedOver::NotAFile);
            }
        }
    }

    void Add(std::size_t rootIndex, const fs::path& relative, const fs::path& shown, const std::string& stored,
             std::uintmax_t size, fs::perms permissions) {
        if (size > MaxStoredFileSize) Refuse(shown, "a stored file must be smaller than 4 GiB");
        if (stored.size() > MaxStoredNameBytes) Refuse(shown, "its stored name is longer than 65534 bytes");
        // A "\" separates folders for every extractor: "a\b" would come back as the file b in a folder a.
        if (stored.find('\\') != std::string::npos) Refuse(shown, "\"\\\" in its name would separate folders");
        if (IsUnsafeName(stored)) Refuse(shown, "every extractor would skip its name as unsafe");
        sources_.Add(stored, rootIndex, relative.native(), size);
        if (modeLost_ && ExtractionLosesMode(permissions)) modeLost_(shown, permissions);
    }

    const PassedOverNotice& notice_;
    const ModeLostNotice& modeLost_;
    PackageSources sources_;
};

}  // namespace

const char* PassedOverText(PassedOver reason) {
    switch (reason) {
        case PassedOver::EmptyFolder: return "an empty folder cannot be stored in a package";
        case PassedOver::Link: return "a symbolic link inside a folder is not followed";
        case PassedOver::NotAFile: return "it is neither a file nor a folder";
    }
    return "";
}

namespace {

// The end of `name` where it is the same text as `relative`, empty otherwise (always, where the
// system's paths are not 8-bit text).
template <typename Char>
std::basic_string_view<Char> SharedTail(std::string_view name, std::basic_string_view<Char> relative) {
    if constexpr (std::is_same_v<Char, char>) {
        if (name.ends_with(relative)) return name.substr(name.size() - relative.size());
    }
    return {};
}

}  // namespace

fs::path PackageSources::File(std::size_t index) const {
    const Row& row = rows_[index];
    if (row.relativeLength == 0) return fs::path(roots_[row.root]);
    return fs::path(roots_[row.root]) / fs::path(row.Relative());
}

void PackageSources::Add(std::string_view storedName, std::size_t root, NativeText relative, std::uint64_t size) {
    const std::string_view name = names_.Keep(storedName);
    // Where the system's text of the path below the root is the stored name's end, as for most names
    // on POSIX, the row points there instead of keeping it twice.
    NativeText path = SharedTail(name, relative);
    if (path.size() != relative.size()) path = paths_.Keep(relative);
    rows_.push_back({name.data(), path.data(), static_cast<std::uint16_t>(name.size()), static_cast<std::uint16_t>(path.size()),
                     static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(root)});
}

std::size_t PackageSources::AddRoot(NativeText root) {
    roots_.push_back(paths_.Keep(root));
    return roots_.size() - 1;
}

std::optional<std::size_t> PackageSources::Sort() {
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.StoredName() < b.StoredName(); });
    const auto twice = std::adjacent_find(rows_.begin(), rows_.end(),
                                          [](const Row& a, const Row& b) { return a.StoredName() == b.StoredName(); });
    if (twice == rows_.end()) return std::nullopt;
    return static_cast<std::size_t>(twice - rows_.begin());
}

bool ExtractionLosesMode(fs::perms permissions) {
#ifdef _WIN32
    // Windows keeps no mode that a package could lose; what the library reports for it is made up.
    static_cast<void>(permissions);
    return false;
#else
    using enum fs::perms;
    const fs::perms lost = owner_exec | group_exec | others_exec | set_uid | set_gid | sticky_bit;
    const fs::perms given = owner_read | owner_write | group_read | others_read;
    return (permissions & lost) != none || (permissions & given) != given;
#endif
}

PackageSources CollectPackageSources(std::span<const fs::path> inputs, const fs::path& base, const PassedOverNotice& notice,
                                     const ModeLostNotice& modeLost) {
    Collector collector(notice, modeLost);
    for (const fs::path& input : inputs) collector.Input(base.empty() ? input : base / input);
    return collector.Sorted();
}

}  // namespace zuv
