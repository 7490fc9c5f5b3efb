// SPDX-License-Identifier: Zlib
// error_log.cpp: the library's error log, a stream that an embedding
// program opens and stores in fp_error; the library only writes to it and
// closes it.
#include <cstdarg>
#include <cstdio>

#include "spritelib.h"

FILE* fp_error = nullptr;
char error_filename[80] = "";

int Write_Error(const char* format, ...) {
    if (!format || !fp_error) return 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(fp_error, format, args);
    va_end(args);
    std::fflush(fp_error);
    return 1;
}

int Close_Error_File() {
    if (!fp_error) return 0;
    Write_Error("\nClosing Error Output File.");
    std::fclose(fp_error);
    fp_error = nullptr;
    return 1;
}
