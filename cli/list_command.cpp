// zuv list: the entry table as aligned text, or as one JSON object for scripts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/open_package.h"
#include "zuv/ansi_text.h"

namespace zuv::cli {

namespace {

// The columns of the window's grid, in its order: number, name, version, offset, compressed size, size.
constexpr std::size_t ColumnCount = 6;
constexpr std::array<const char*, ColumnCount> Headings = {"", "Filename", "Version", "Offset", "Compressed", "Size"};
constexpr std::size_t NameColumn = 1;

using Row = std::array<std::string, ColumnCount>;

Row MakeRow(std::size_t index, const PackageEntry& entry) {
    // Unsigned on purpose: the window cannot show values of 2^31 or more, the tool has no such limit.
    return {std::to_string(index + 1) + ".",  DisplayName(entry.Name),
            std::to_string(entry.Version),    std::to_string(entry.Offset),
            std::to_string(entry.CompressedSize), std::to_string(entry.Size)};
}

void PrintAligned(const std::vector<Row>& rows) {
    std::array<std::size_t, ColumnCount> widths{};
    for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = DisplayWidth(Headings[c]);
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    auto print = [&](const auto& cells) {
        std::string line;
        for (std::size_t c = 0; c < ColumnCount; ++c) {
            std::string_view cell = cells[c];
            std::string padding(widths[c] - DisplayWidth(cell), ' ');
            if (c > 0) line += "  ";
            if (c == NameColumn) {
                line += cell;
                line += padding;
            } else {
                line += padding;
                line += cell;
            }
        }
        std::cout << line << '\n';
    };
    print(Headings);
    for (const Row& row : rows) print(row);
}

void PrintJson(const std::string& package, const PackageDirectory& directory) {
    using Json = nlohmann::ordered_json;
    Json entries = Json::array();
    entries.get_ref<Json::array_t&>().reserve(directory.Entries.size());
    for (std::size_t i = 0; i < directory.Entries.size(); ++i) {
        const PackageEntry& entry = directory.Entries[i];
        // Built key by key: an initializer list copies every value once more, which shows on large packages.
        Json& item = entries.emplace_back(Json::object());
        item["index"] = i;
        item["name"] = AnsiToUtf8(entry.Name);
        item["version"] = entry.Version;
        item["name_length"] = entry.NameLength;
        item["offset"] = entry.Offset;
        item["compressed_size"] = entry.CompressedSize;
        item["size"] = entry.Size;
    }
    Json out = Json::object();
    out["package"] = package;
    out["version"] = directory.Version;
    out["entry_count"] = directory.EntryCount;
    out["directory_offset"] = directory.DirectoryOffset;
    out["entries"] = std::move(entries);
    // Names are valid UTF-8 once decoded; the path is the user's bytes and may not be, so replace
    // what cannot be encoded instead of failing a listing that has been read completely.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

int RunList(const ListOptions& options) {
    const PackageDirectory directory = OpenPackage(options.package);
    if (options.json) {
        PrintJson(options.package, directory);
        return ExitSuccess;
    }
    std::vector<Row> rows;
    rows.reserve(directory.Entries.size());
    for (std::size_t i = 0; i < directory.Entries.size(); ++i) rows.push_back(MakeRow(i, directory.Entries[i]));
    PrintAligned(rows);
    return ExitSuccess;
}

}  // namespace zuv::cli
