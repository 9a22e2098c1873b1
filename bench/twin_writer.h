// Writes the same files as NAME.zuv and NAME.zip at once, so that `zuv` and the general archive tools
// unpack the same tree from the same deflate data: each file is deflated once at level 6, and the
// package gets it wrapped as a zlib stream while the zip gets it raw, with its CRC-32.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/content.h"

namespace zuv::bench {

class TwinWriter {
public:
    // Writes beside the two paths; Finish moves the complete files into place, so that a killed run
    // never leaves a package that looks whole.
    TwinWriter(std::filesystem::path zuvPath, std::filesystem::path zipPath);
    ~TwinWriter();
    TwinWriter(const TwinWriter&) = delete;
    TwinWriter& operator=(const TwinWriter&) = delete;

    // One stored file: `name` with "/" between folders, `size` bytes taken from `content`.
    void Add(const std::string& name, std::uint32_t size, Content& content);
    void Finish();

    std::uint64_t ZuvBytes() const { return zuvPos_; }
    std::uint64_t ZipBytes() const { return zipPos_; }

private:
    struct Stored {
        std::string name;
        std::uint32_t zuvOffset, zipOffset, size, deflatedSize, crc;
    };
    void Write(std::FILE* file, const void* data, std::size_t n, std::uint64_t& pos);
    void WriteAt(std::FILE* file, std::uint64_t at, const std::string& bytes, std::uint64_t end);
    void WriteZipDirectory();

    std::filesystem::path zuvPath_, zipPath_;
    std::FILE* zuv_ = nullptr;
    std::FILE* zip_ = nullptr;
    std::uint64_t zuvPos_ = 0, zipPos_ = 0;
    z_stream deflater_{};
    std::vector<unsigned char> in_, out_;
    std::vector<Stored> stored_;
};

}  // namespace zuv::bench
