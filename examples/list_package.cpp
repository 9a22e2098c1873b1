// Lists a .zuv package through the installed zuv library: one line per stored file, with its name,
// its size and its compressed size, separated by tabs.
//
//   list_package PACKAGE
//
// A failure is one line, "list_package: MESSAGE", with the library's own text, and exit status 1.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: list_package PACKAGE\n";
        return 2;
    }
    try {
        // The whole table at once; WalkPackageDirectory hands over one record at a time instead.
        const std::optional<zuv::PackageDirectory> directory = zuv::ReadPackageDirectory(argv[1]);
        if (!directory) throw std::runtime_error(std::string("not a ZUV package: ") + argv[1]);
        for (const zuv::PackageEntry& entry : directory->Entries) {
            // Stored names are 8-bit text (Windows-1252, or the ANSI code page on Windows).
            std::cout << zuv::AnsiToUtf8(entry.Name) << '\t' << entry.Size << '\t' << entry.CompressedSize << '\n';
        }
    } catch (const std::exception& failure) {  // zuv::Error, whose what() is the text a user sees
        std::cerr << "list_package: " << failure.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
