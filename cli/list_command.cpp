// zuv list: the entry table as aligned text, or as one JSON object for scripts.
//
// Both walk the directory twice and hold no table: the first walk finds the columns' widths (or only
// that the walk succeeds), the second prints each row as it is read. Memory stays the same whatever the
// count, and a walk that fails prints no row, only the failure, as when the table was read first.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "zuv/read/ansi_text.h"
#include "zuv/read/directory_walk.h"

namespace zuv::cli {

namespace {

// The columns of the window's grid, in its order: number, name, version, offset, compressed size, size.
constexpr std::size_t ColumnCount = 6;
constexpr std::array<std::string_view, ColumnCount> Headings = {"", "Filename", "Version", "Offset", "Compressed", "Size"};
constexpr std::size_t NameColumn = 1;

// Standard output in large pieces: one write per row costs more than the row itself.
class Output {
public:
    ~Output() { Flush(); }
    std::string& Text() { return text_; }
    void Written() {
        if (text_.size() >= 1 << 16) Flush();
    }
    void Flush() {
        std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    std::string text_;
};

struct Row {
    std::array<std::string, ColumnCount> cells;

    void Fill(std::int32_t index, const PackageEntry& entry) {
        // Unsigned on purpose: the window cannot show values of 2^31 or more, the tool has no such limit.
        cells[0] = std::to_string(static_cast<std::int64_t>(index) + 1) + '.';
        cells[1] = DisplayName(entry.Name);
        cells[2] = std::to_string(entry.Version);
        cells[3] = std::to_string(entry.Offset);
        cells[4] = std::to_string(entry.CompressedSize);
        cells[5] = std::to_string(entry.Size);
    }
};

template <typename Cells>
void AppendAligned(std::string& line, const Cells& cells, const std::array<std::size_t, ColumnCount>& widths) {
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const std::string_view cell = cells[c];
        const std::size_t padding = widths[c] - DisplayWidth(cell);
        if (c > 0) line += "  ";
        if (c == NameColumn) {
            line += cell;
            line.append(padding, ' ');
        } else {
            line.append(padding, ' ');
            line += cell;
        }
    }
    line += '\n';
}

void PrintAligned(const std::string& package) {
    const std::filesystem::path path = ArgumentPath(package);
    std::array<std::size_t, ColumnCount> widths{};
    for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = DisplayWidth(Headings[c]);
    Row row;
    const bool found = WalkPackageDirectory(
        path, [](const PackageDirectory&) {},
        [&](std::int32_t index, const PackageEntry& entry) {
            row.Fill(index, entry);
            for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], DisplayWidth(row.cells[c]));
        });
    if (!found) throw NotAPackage(package);

    Output out;
    AppendAligned(out.Text(), Headings, widths);
    WalkPackageDirectory(
        path, [](const PackageDirectory&) {},
        [&](std::int32_t index, const PackageEntry& entry) {
            row.Fill(index, entry);
            AppendAligned(out.Text(), row.cells, widths);
            out.Written();
        });
}

// A JSON string of valid UTF-8, escaped as the JSON library escapes it.
void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += Hex[(c >> 4) & 0xF];
                    out += Hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendField(std::string& out, std::string_view indent, std::string_view key, std::uint64_t value, bool last = false) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    out += std::to_string(value);
    out += last ? "\n" : ",\n";
}

void PrintJson(const std::string& package) {
    const std::filesystem::path path = ArgumentPath(package);
    if (!WalkPackageDirectory(path, [](const PackageDirectory&) {}, [](std::int32_t, const PackageEntry&) {})) {
        throw NotAPackage(package);
    }

    Output out;
    std::string& text = out.Text();
    bool hasEntries = false;
    WalkPackageDirectory(
        path,
        [&](const PackageDirectory& header) {
            hasEntries = header.EntryCount > 0;
            // The path is the user's bytes and may not be UTF-8: what cannot be encoded is replaced
            // instead of failing a listing that can be read completely.
            text += "{\n  \"package\": ";
            text += nlohmann::json(package).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            text += ",\n";
            AppendField(text, "  ", "version", header.Version);
            text += "  \"entry_count\": " + std::to_string(header.EntryCount) + ",\n";
            text += "  \"directory_offset\": " + std::to_string(header.DirectoryOffset) + ",\n";
            text += header.EntryCount > 0 ? "  \"entries\": [\n" : "  \"entries\": []\n";
        },
        [&](std::int32_t index, const PackageEntry& entry) {
            if (index > 0) text += ",\n";
            text += "    {\n";
            AppendField(text, "      ", "index", static_cast<std::uint64_t>(index));
            text += "      \"name\": ";
            AppendJsonString(text, AnsiToUtf8(entry.Name));
            text += ",\n";
            AppendField(text, "      ", "version", entry.Version);
            AppendField(text, "      ", "name_length", entry.NameLength);
            AppendField(text, "      ", "offset", entry.Offset);
            AppendField(text, "      ", "compressed_size", entry.CompressedSize);
            AppendField(text, "      ", "size", entry.Size, true);
            text += "    }";
            out.Written();
        });
    // EntryCount rows were read: the array holds them all.
    if (hasEntries) text += "\n  ]\n";
    text += "}\n";
}

}  // namespace

int RunList(const ListOptions& options) {
    if (options.json) {
        PrintJson(options.package);
    } else {
        PrintAligned(options.package);
    }
    return ExitSuccess;
}

}  // namespace zuv::cli
