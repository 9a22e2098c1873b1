// zuv list: the entry table as aligned text, or as one JSON object for scripts.
//
// Both walk the directory twice and hold no table: the first walk finds the columns' widths (or only
// that the walk succeeds), the second prints each row as it is read, formatted straight into one large
// output buffer. Memory stays the same whatever the count, and a walk that fails prints no row, only
// the failure, as when the table was read first.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "zuv/io/ansi_text.h"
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
    Output() { text_.reserve(FlushSize + 4096); }
    ~Output() { Flush(); }
    std::string& Text() { return text_; }
    void Written() {
        if (text_.size() >= FlushSize) Flush();
    }
    void Flush() {
        std::cout.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    static constexpr std::size_t FlushSize = std::size_t{1} << 16;
    std::string text_;
};

// Numbers as decimal digits, written where they go without a string of their own.
struct Digits {
    explicit Digits(std::uint64_t value) : length(static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)) {}
    std::string_view view() const { return {text, length}; }
    char text[24];
    std::size_t length;
};

// A name that is printable ASCII shows as it is stored; any other is decoded and escaped.
bool ShowsAsStored(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The cells of a row, the number with its full stop, the name as the user reads it.
struct Row {
    Digits number{0};
    std::string_view name;
    std::string decodedName;  // keeps `name` when the stored name is not shown as stored
    std::array<Digits, 3> values{Digits(0), Digits(0), Digits(0)};
    Digits version{0};

    void Fill(std::int32_t index, const PackageEntry& entry) {
        // Unsigned on purpose: the window cannot show values of 2^31 or more, the tool has no such limit.
        number = Digits(static_cast<std::uint64_t>(index) + 1);
        if (ShowsAsStored(entry.Name)) {
            name = entry.Name;
        } else {
            decodedName = DisplayName(entry.Name);
            name = decodedName;
        }
        version = Digits(entry.Version);
        values = {Digits(entry.Offset), Digits(entry.CompressedSize), Digits(entry.Size)};
    }

    std::array<std::size_t, ColumnCount> Widths() const {
        return {number.length + 1, DisplayWidth(name), version.length, values[0].length, values[1].length, values[2].length};
    }
};

void AppendPadded(std::string& line, std::string_view cell, std::size_t padding, bool leftAligned) {
    if (!leftAligned) line.append(padding, ' ');
    line += cell;
    if (leftAligned) line.append(padding, ' ');
}

void AppendHeadings(std::string& line, const std::array<std::size_t, ColumnCount>& widths) {
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        if (c > 0) line += "  ";
        AppendPadded(line, Headings[c], widths[c] - DisplayWidth(Headings[c]), c == NameColumn);
    }
    line += '\n';
}

void AppendRow(std::string& line, const Row& row, const std::array<std::size_t, ColumnCount>& widths) {
    line.append(widths[0] - row.number.length - 1, ' ');
    line += row.number.view();
    line += ".  ";
    AppendPadded(line, row.name, widths[1] - DisplayWidth(row.name), true);
    line += "  ";
    AppendPadded(line, row.version.view(), widths[2] - row.version.length, false);
    for (std::size_t v = 0; v < row.values.size(); ++v) {
        line += "  ";
        AppendPadded(line, row.values[v].view(), widths[3 + v] - row.values[v].length, false);
    }
    line += '\n';
}

void PrintAligned(const std::string& package) {
    const std::filesystem::path path = ArgumentPath(package);
    std::array<std::size_t, ColumnCount> widths{};
    for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = DisplayWidth(Headings[c]);
    Row row;
    Output out;
    const DirectoryPass measure{.visit = [&](std::int32_t index, const PackageEntry& entry) {
        row.Fill(index, entry);
        const auto rowWidths = row.Widths();
        for (std::size_t c = 0; c < ColumnCount; ++c) widths[c] = std::max(widths[c], rowWidths[c]);
    }};
    const DirectoryPass print{
        .header = [&](const PackageDirectory&) { AppendHeadings(out.Text(), widths); },
        .visit =
            [&](std::int32_t index, const PackageEntry& entry) {
                row.Fill(index, entry);
                AppendRow(out.Text(), row, widths);
                out.Written();
            },
    };
    if (!WalkPackageDirectoryTwice(path, measure, print)) throw NotAPackage(package);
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
    out += Digits(value).view();
    out += last ? "\n" : ",\n";
}

void PrintJson(const std::string& package) {
    const std::filesystem::path path = ArgumentPath(package);
    Output out;
    std::string& text = out.Text();
    bool hasEntries = false;
    const DirectoryPass print{
        .header =
            [&](const PackageDirectory& header) {
                hasEntries = header.EntryCount > 0;
                // The path is the user's bytes and may not be UTF-8: what cannot be encoded is replaced
                // instead of failing a listing that can be read completely.
                text += "{\n  \"package\": ";
                text += nlohmann::json(package).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                text += ",\n";
                AppendField(text, "  ", "version", header.Version);
                text += "  \"entry_count\": ";
                text += std::to_string(header.EntryCount);
                text += ",\n  \"directory_offset\": ";
                text += std::to_string(header.DirectoryOffset);
                text += ",\n";
                text += header.EntryCount > 0 ? "  \"entries\": [\n" : "  \"entries\": []\n";
            },
        .visit =
            [&](std::int32_t index, const PackageEntry& entry) {
                if (index > 0) text += ",\n";
                text += "    {\n";
                AppendField(text, "      ", "index", static_cast<std::uint64_t>(index));
                text += "      \"name\": ";
                if (ShowsAsStored(entry.Name) && entry.Name.find_first_of("\"\\") == std::string::npos) {
                    text += '"';
                    text += entry.Name;
                    text += '"';
                } else {
                    AppendJsonString(text, AnsiToUtf8(entry.Name));
                }
                text += ",\n";
                AppendField(text, "      ", "version", entry.Version);
                AppendField(text, "      ", "name_length", entry.NameLength);
                AppendField(text, "      ", "offset", entry.Offset);
                AppendField(text, "      ", "compressed_size", entry.CompressedSize);
                AppendField(text, "      ", "size", entry.Size, true);
                text += "    }";
                out.Written();
            },
    };
    // The first walk only shows that the whole directory reads: a failure prints nothing but itself.
    if (!WalkPackageDirectoryTwice(path, DirectoryPass{}, print)) throw NotAPackage(package);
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
