#include "app/core/middle_cut.h"

#include <vector>

namespace zuv::app {

namespace {

constexpr char Ellipsis[] = "\xE2\x80\xA6";  // U+2026

bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string CutInMiddle(std::string_view text, std::size_t characters) {
    // Where each character starts, counted by its first byte.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!ContinuesCharacter(text[at])) starts.push_back(at);
    }
    if (starts.size() <= characters || characters == 0) return std::string(text);
    const std::size_t kept = characters - 1;  // the ellipsis is one of them
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    std::string cut(text.substr(0, starts[head]));
    cut += Ellipsis;
    cut += text.substr(starts[starts.size() - tail]);
    return cut;
}

}  // namespace zuv::app
