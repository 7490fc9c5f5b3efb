// SPDX-License-Identifier: Zlib
// row_kernels.h: what the span paths share: the triangle row loops, their
// arguments, and the table of loops one path provides.
//
// A flat triangle hands its two edges to one call of a row loop, and the row
// loop writes every span inline, so that no row pays a call. The loops are
// compiled once per span path (span_path_*.cpp, each for its own instruction
// set); the library picks one table at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "span_paths.h"

namespace spritelib_detail {

// The 8-bit frame buffer and what every row of one triangle shares.
struct Row_Target {
    unsigned char* buffer;
    int pitch;
    long long clipMin;  // the clip columns, read once
    long long clipMax;
    std::uint64_t pattern;  // the colour's byte, repeated
};

// Rows first..last between a left edge at xs and a right edge at xe on row
// first, moving by dl and dr per row: 16.16 fixed point, in 64 bits.
struct Fixed_Edges {
    long long first, last;
    long long xs, xe, dl, dr;
};

// The same with float edges.
struct Float_Edges {
    long long first, last;
    float xs, xe, dl, dr;
};

using Fixed_Row_Loop = void (*)(const Fixed_Edges&, const Row_Target&);
using Float_Row_Loop = void (*)(const Float_Edges&, const Row_Target&);
using Long_Fill = void (*)(unsigned char* first, std::size_t bytes, std::uint64_t pattern);

// One span path: its long-span fill and its triangle row loops, [0] the
// clipped path and [1] the fast one. shortLimit: spans up to this many bytes
// are written inline by the callers of Fill_Bytes.
struct Row_Kernels {
    std::size_t shortLimit;
    Long_Fill fillLong;
    Fixed_Row_Loop fixedRows[2];
    Float_Row_Loop floatRows[2];
};

// Each span path's table, k<Id>Kernels (span_paths.h).
#define SPRITELIB_DECLARE_KERNELS(id, name, check) extern const Row_Kernels k##id##Kernels;
SPRITELIB_SPAN_PATHS(SPRITELIB_DECLARE_KERNELS)
#undef SPRITELIB_DECLARE_KERNELS

}  // namespace spritelib_detail
