// SPDX-License-Identifier: Zlib
// OspIoFile.h: output files that never clobber what they replace. Desktop
// code of our own beside the framework's file area: the host's outputs and
// the data folder's small files are written through it (the database is not:
// SQLite's journal keeps that one whole).
//
// Promises: a regular file (or a new one) is written to a temporary file in
// the same folder and renamed over the target only once every byte is
// written, synced and closed, so that the target holds either its old bytes
// or all of the new ones, never a part. A target that is not a regular file
// (a device such as /dev/null or /dev/full, a pipe) cannot be renamed over;
// it is written directly. So is a name for one of the process's own open
// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one):
// through a copy of that descriptor, in place, so that a shell's `>> log` or
// pipe gets the bytes where it expects them. Either way every write, the sync and the close are
// checked, and the first failure is kept with its reason (strerror).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Osp {
namespace Io {

// How a symbolic link at the target path is taken: an output the user named
// may go through one; a file of the data folder never does, nor is it ever
// anything but a regular file (a pipe or a device there is refused).
enum class Links { Follow, Refuse };

class OutputFile {
public:
    OutputFile() = default;
    // Abandons the file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts writing path; false with reason (the target is left as it was).
    bool Open(const std::string& path, Links links, std::string& reason);
    bool IsOpen() const { return m_fd >= 0; }
    // Buffered; false once any write has failed.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Hands the buffered bytes to the file (the temporary one, for a
    // regular target), so that a crash still leaves them on disk.
    bool Flush();
    // Flushes, syncs, closes and renames into place; false with the reason
    // of the first failure (the target then keeps its old bytes, if it was
    // a regular file).
    bool Commit(std::string& reason);
    // Drops what was written: the temporary file goes, the target stays.
    void Abandon();
    bool Failed() const { return m_nError != 0; }

private:
    bool Fail(int error);

    int m_fd = -1;
    bool m_bDirect = false;  // writing the target itself, not a temporary file
    int m_nError = 0;        // errno of the first failure
    std::string m_path;      // the target, links followed as asked
    std::string m_tempPath;
    std::string m_buffer;
};

// The whole of bytes as the file at path, by the same rules; false with reason.
bool WriteWholeFile(const std::string& path, const std::string& bytes, Links links, std::string& reason);

// Opens path for reading, only if it is a regular file: a named pipe would
// block the open (or every read) for ever and a device may never end, so
// either is refused at once. The open itself does not wait (O_NONBLOCK) and
// the kind is checked on the descriptor opened, so a file swapped in between
// a check and the open cannot slip through. Null with reason ("it is a
// folder, not a file", "it is a named pipe, not a regular file: refused,
// nothing waits on it", or strerror); else a stream the caller closes.
std::FILE* OpenRegularFileN(const std::string& path, std::string& reason);

}  // namespace Io
}  // namespace Osp
