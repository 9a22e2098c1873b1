// Writes the sample package that ships in examples/: make_sample <path>.
#include <cstdio>

#include "tests/support/package_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample PATH\n");
        return 2;
    }
    zuv::testing::SamplePackage().WriteTo(argv[1]);
    return 0;
}
