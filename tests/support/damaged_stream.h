// A zlib stream of `content` that inflate refuses from its middle on: the data is flushed to a byte
// boundary there and the next block header names a block type that does not exist. The bytes before
// the middle inflate; nothing after them does.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace zuv::testing {

inline std::string StreamDamagedInTheMiddle(const std::string& content) {
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) throw std::runtime_error("deflateInit");
    std::string out(compressBound(static_cast<uLong>(content.size())) + 64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size() / 2);
    deflate(&z, Z_FULL_FLUSH);
    const std::size_t boundary = z.total_out;
    z.avail_in = static_cast<uInt>(content.size() - content.size() / 2);
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    out[boundary] = '\x07';  // the last block, of type 3, which is reserved
    return out;
}

}  // namespace zuv::testing
