// SPDX-License-Identifier: Zlib
// The README's example program, run as a user would run it: it must write
// a 400 x 240 greyscale picture holding the three shapes it draws, and
// name the file when it cannot write it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/test_spritelib_support.h"

namespace {

const std::string kProgram = std::string(TARVIK_TEST_BINARY_DIR) + "/spritelib/spritelib_example";

// Runs the example with `args`; its exit status, and its stderr in `errors`.
int Run_Example(const std::string& args, std::string& errors) {
    const std::string errFile = spritelib_test::Temp_Path("stderr.txt");
    // std::system goes through the shell, which does the redirection, and returns when the program
    // has ended, so the error file is complete when read. The status is in the platform's own
    // encoding: compare it with 0 and nothing else.
    const int status = std::system((kProgram + " " + args + " 2>" + errFile).c_str());
    std::ifstream in(errFile);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return status;
}

TEST(Example, WritesThePictureItDraws) {
    ASSERT_TRUE(std::ifstream(kProgram).good()) << kProgram << " is missing: build the target spritelib_example";
    const std::string path = spritelib_test::Temp_Path("picture.pgm");
    std::string errors;
    ASSERT_EQ(Run_Example(path, errors), 0) << errors;
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    const std::string header = "P5 400 240 255\n";
    // The picture holds one byte a pixel: 15 header bytes and 96000 pixels. A wrong size has to
    // stop the test here, because the pixel lambda below indexes without a bounds check.
    ASSERT_EQ(file.size(), header.size() + 400 * 240);
    ASSERT_EQ(file.substr(0, header.size()), header);
    // Rows follow each other from the top, so (399, 35) is byte 15 + 35 * 400 + 399 = 14414. The
    // cast matters where char is signed: 255 would otherwise read as -1.
    auto pixel = [&](int x, int y) { return static_cast<unsigned char>(file[header.size() + y * 400 + x]); };
    struct Spot {
        const char* what;
        int x, y, value;
    };
    const Spot spots[] = {
        {"the line's clipped first endpoint, on the left edge", 0, 205, 255},
        {"the line's clipped second endpoint, on the right edge", 399, 35, 255},
        {"beside the line's first endpoint", 0, 204, 0},
        {"inside the triangle", 76, 123, 120},
        {"the triangle's top vertex", 40, 20, 120},
        {"above the triangle", 40, 19, 0},
        {"the polygon's centre", 300, 120, 200},
        {"a corner of the square before rotating, now outside it", 260, 80, 0},
        {"the top-left corner of the screen", 0, 0, 0},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(pixel(s.x, s.y), s.value);
    }
}

TEST(Example, NamesTheFileItCannotWrite) {
    // Without this check a missing program would also give a non-zero status and pass for the
    // failure under test.
    ASSERT_TRUE(std::ifstream(kProgram).good()) << kProgram << " is missing: build the target spritelib_example";
    const std::string path = spritelib_test::Temp_Path("no-such-folder/picture.pgm");
    std::string errors;
    EXPECT_NE(Run_Example(path, errors), 0);
    EXPECT_NE(errors.find(path), std::string::npos) << errors;
}

}  // namespace
