#include "zuv/create/package_sources.h"

#include <algorithm>
#include <system_error>

#include "zuv/read/ansi_text.h"
#include "zuv/io/native_file.h"
#include "zuv/unpack/output_paths.h"
#include "zuv/create/package_writer.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& path, const std::string& why) {
    throw PackageWriteError("cannot store \"" + native::PathText(path) + "\": " + why);
}

class Collector {
public:
    Collector(const PassedOverNotice& notice) : notice_(notice) {}

    void Input(const fs::path& at) {
        std::error_code error;
        // Links are followed where the user names them.
        const fs::file_status status = fs::status(at, error);
        if (error) Refuse(at, error.message());
        // Canonical once per input, so that every file below it has its canonical path without asking
        // the system again: the walk below follows no link.
        const fs::path root = fs::canonical(at, error);
        if (error) Refuse(at, error.message());
        const std::string prefix = Prefix(at);
        if (fs::is_directory(status)) {
            Walk(root, at, prefix);
        } else if (fs::is_regular_file(status)) {
            const std::uintmax_t size = fs::file_size(root, error);
            if (error) Refuse(at, error.message());
            Add(root, at, prefix, size);
        } else {
            Refuse(at, "it is neither a file nor a folder");
        }
    }

    std::vector<PackageSource> Sorted() {
        std::sort(sources_.begin(), sources_.end(),
                  [](const PackageSource& a, const PackageSource& b) { return a.storedName < b.storedName; });
        const auto twice = std::adjacent_find(sources_.begin(), sources_.end(), [](const auto& a, const auto& b) {
            return a.storedName == b.storedName;
        });
        if (twice != sources_.end()) {
            Refuse(fs::path(std::next(twice)->file), "another input is stored as \"" + AnsiToUtf8(twice->storedName) + "\" too");
        }
        return std::move(sources_);
    }

private:
    std::string StoredText(const fs::path& shown, const fs::path& name) {
        std::optional<std::string> text = native::StoredTextOfName(name);
        if (!text) Refuse(shown, std::string("its name has a character that ") + native::StoredTextCodePage + " cannot represent");
        return std::move(*text);
    }

    // A named folder's own name goes in front of the names below it; "." and ".." name a folder by
    // where it is, so the names below them go in as they are.
    std::string Prefix(const fs::path& at) {
        fs::path named = at;
        while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();  // "data/"
        const fs::path name = named.filename();
        if (name.empty() || name == "." || name == "..") return {};
        return StoredText(at, name);
    }

    // `folder` is canonical; `shown` is the same folder as the user named it, for messages.
    void Walk(const fs::path& folder, const fs::path& shown, const std::string& prefix) {
        std::error_code error;
        std::vector<fs::directory_entry> children;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            children.push_back(*it);
        }
        if (error) Refuse(shown, "the folder cannot be read: " + error.message());
        if (children.empty()) notice_(shown, PassedOver::EmptyFolder);
        for (const fs::directory_entry& child : children) {
            const fs::path name = child.path().filename();
            const fs::path childShown = shown / name;
            const std::string text = StoredText(childShown, name);
            const std::string stored = prefix.empty() ? text : prefix + "/" + text;
            const fs::file_status status = child.symlink_status(error);
            if (error) Refuse(childShown, error.message());
            if (fs::is_symlink(status)) {
                notice_(childShown, PassedOver::Link);
            } else if (fs::is_directory(status)) {
                Walk(child.path(), childShown, stored);
            } else if (fs::is_regular_file(status)) {
                const std::uintmax_t size = child.file_size(error);
                if (error) Refuse(childShown, error.message());
                Add(child.path(), childShown, stored, size);
            } else {
                notice_(childShown, PassedOver::NotAFile);
            }
        }
    }

    void Add(const fs::path& file, const fs::path& shown, const std::string& stored, std::uintmax_t size) {
        if (size > MaxStoredFileSize) Refuse(shown, "a stored file must be smaller than 4 GiB");
        if (stored.size() > MaxStoredNameBytes) Refuse(shown, "its stored name is longer than 65534 bytes");
        // A "\" separates folders for every extractor: "a\b" would come back as the file b in a folder a.
        if (stored.find('\\') != std::string::npos) Refuse(shown, "\"\\\" in its name would separate folders");
        if (IsUnsafeName(stored)) Refuse(shown, "every extractor would skip its name as unsafe");
        sources_.push_back({stored, file.native(), size});
    }

    const PassedOverNotice& notice_;
    std::vector<PackageSource> sources_;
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

std::vector<PackageSource> CollectPackageSources(std::span<const fs::path> inputs, const fs::path& base,
                                                 const PassedOverNotice& notice) {
    Collector collector(notice);
    for (const fs::path& input : inputs) collector.Input(base.empty() ? input : base / input);
    return collector.Sorted();
}

}  // namespace zuv
