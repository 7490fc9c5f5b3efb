// SPDX-License-Identifier: Zlib
// span_fill.cpp: the portable span path (the C library's memset) and the
// choice among the paths, made once at start-up from what the CPU reports.
#include "span_fill.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The C library's fill where the pattern is one byte; a 16-bit pattern word
// by word otherwise.
void Fill_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    const unsigned char byte = static_cast<unsigned char>(pattern);
    if (pattern == spritelib_detail::Pattern_Of(static_cast<std::uint8_t>(byte))) {
        std::memset(first, byte, bytes);
        return;
    }
    const std::uint16_t word = static_cast<std::uint16_t>(pattern);
    for (std::size_t i = 0; i + 2 <= bytes; i += 2) std::memcpy(first + i, &word, 2);
}

inline void Store_Long(unsigned char* first, std::size_t bytes, std::uint64_t pattern) {
    Fill_Long(first, bytes, pattern);
}

// Every span, short or long, to the C library.
constexpr std::size_t kShortBytes = 0;

}  // namespace

#include "row_kernels_body.h"

namespace spritelib_detail {

const Row_Kernels kPortableKernels = SPRITELIB_ROW_KERNELS;

namespace {

// The rows of span_paths.h as data.
struct Span_Path_Row {
    Span_Path id;
    const char* idText;
    const char* name;
    bool (*runs)();
    const Row_Kernels* kernels;
};

#define SPRITELIB_SPAN_PATH_ROW(id, name, check) \
    {Span_Path::k##id, #id, name, [] { return bool(check); }, &k##id##Kernels},
const Span_Path_Row kRows[] = {SPRITELIB_SPAN_PATHS(SPRITELIB_SPAN_PATH_ROW)};
#undef SPRITELIB_SPAN_PATH_ROW

const Span_Path_Row& Row_Of(Span_Path path) {
    for (const Span_Path_Row& row : kRows)
        if (row.id == path) return row;
    return kRows[0];
}

std::vector<Span_Path> Find_Runnable() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
#endif
    std::vector<Span_Path> paths;
    for (const Span_Path_Row& row : kRows)
        if (row.runs()) paths.push_back(row.id);
    return paths;
}

Span_Path g_path = Span_Path::kPortable;

}  // namespace

// Constant-initialised to the portable path, so that a fill run by another
// file's static initialiser, before the choice below, is still correct.
const Row_Kernels* g_span_kernels = &kPortableKernels;

namespace {
const bool g_chosen = [] {
    Use_Span_Path(Runnable_Span_Paths().back());
    return true;
}();
}  // namespace

const std::vector<Span_Path>& Runnable_Span_Paths() {
    static const std::vector<Span_Path> paths = Find_Runnable();
    return paths;
}

Span_Path Current_Span_Path() { return g_path; }

void Use_Span_Path(Span_Path path) {
    bool runnable = false;
    for (Span_Path p : Runnable_Span_Paths()) runnable = runnable || p == path;
    assert(runnable && "that span path does not run on this machine");
    if (!runnable) return;
    g_path = path;
    g_span_kernels = Row_Of(path).kernels;
}

const char* Span_Path_Name(Span_Path path) { return Row_Of(path).name; }
const char* Span_Path_Id(Span_Path path) { return Row_Of(path).idText; }

}  // namespace spritelib_detail
