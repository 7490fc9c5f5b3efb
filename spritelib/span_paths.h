// SPDX-License-Identifier: Zlib
// span_paths.h: the span paths, one row each, narrowest first: its id (also
// its name in test and benchmark names), the name shown to people, and the
// CPU check that says whether this machine runs it. Each row's code lives
// in span_path_<id>.cpp (or span_fill.cpp for the portable one) and defines
// k<Id>Kernels; the enum, the kernels' declarations, the table of paths and
// the choice at start-up are all made from this list. A new path is one row
// here, its own source file and its line in CMakeLists.txt.
//
// SPRITELIB_SPAN_PATHS(ROW) expands ROW(Id, "shown name", cpu check) per row.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
// GCC's CPU flags count a vector extension only where the operating system
// also saves its registers.
#define SPRITELIB_X86_SPAN_PATHS(ROW)                     \
    ROW(Sse2, "SSE2", true)                               \
    ROW(Avx2, "AVX2", __builtin_cpu_supports("avx2"))     \
    ROW(Avx512, "AVX-512", __builtin_cpu_supports("avx512f"))
#else
#define SPRITELIB_X86_SPAN_PATHS(ROW)
#endif

// The portable path takes the short spans too, so that a test can run it
// alone on any machine.
#define SPRITELIB_SPAN_PATHS(ROW)           \
    ROW(Portable, "portable (memset)", true) \
    SPRITELIB_X86_SPAN_PATHS(ROW)
