// SPDX-License-Identifier: Zlib
// OspIoFile.cpp: OutputFile, on POSIX descriptors so that every failure is
// seen (a stdio stream may keep a write error to itself until fclose, and
// what its callers ignore is then lost).
#include "platform/OspIoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Osp {
namespace Io {
namespace {

// Above this the buffer goes to the file; a trace line is a few hundred bytes.
constexpr std::size_t kBufferBytes = 64 * 1024;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from open(2) with 0666: the process's umask
// applied. Read once; umask cannot be read without setting it.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = umask(022);
        umask(mask);
#ifdef __EMSCRIPTEN__
        // The browser's file system starts with a mask of 0777, which would
        // leave every new file unreadable, even to the game itself.
        if (mask == 0777) mask = 022;
#endif
        return 0666 & ~mask;
    }();
    return mode;
}

// The descriptor a name stands for when it is one of this process's own
// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N), else -1. Such a
// name is a window on an open file: resolving it and renaming over what it
// leads to would replace the file the shell opened (dropping what others
// wrote to it) and fails outright for a pipe, so it is written through a
// copy of the descriptor, at the offset and in the mode the shell gave it.
int OwnDescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), self}) {
        if (path.compare(0, folder.size(), folder) != 0) continue;
        const std::string digits = path.substr(folder.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(digits);
    }
    return -1;
}

// Whether a name reaches an open file through /proc (another process's
// descriptor, or one of ours by a name not taken above).
bool ThroughDescriptorFolder(const std::string& path) {
    return path.compare(0, 6, "/proc/") == 0 && path.find("/fd/") != std::string::npos;
}

// Follows the links of the last part of path (at most 16) while none of
// them names a descriptor; the first name that does, or path itself.
std::string DescriptorNameOnTheWay(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 16; ++hop) {
        if (OwnDescriptorNamed(at) >= 0 || ThroughDescriptorFolder(at)) return at;
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[4096];
        const ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0) return path;
        std::string next(target, static_cast<std::size_t>(n));
        at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
    }
    return path;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Fail(int error) {
    if (m_nError == 0) m_nError = error ? error : EIO;
    return false;
}

bool OutputFile::Open(const std::string& path, Links links, std::string& reason) {
    Abandon();
    m_nError = 0;
    m_buffer.clear();
    if (path.empty()) {
        reason = "no file named";
        return false;
    }
    m_path = path;
    struct stat st;
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (links == Links::Follow) {
        const std::string window = DescriptorNameOnTheWay(path);
        const int own = OwnDescriptorNamed(window);
        if (own >= 0 || ThroughDescriptorFolder(window)) {
            // Another process's descriptor cannot be copied; opened by its
            // name it is a new file description, so it appends rather than
            // writing over what is there.
            m_fd = own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0)
                            : open(window.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0) {
                reason = std::strerror(errno);
                return false;
            }
            if (fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                Abandon();
                reason = std::strerror(EISDIR);
                return false;
            }
            m_bDirect = true;
            return true;
        }
    }
    if (exists && S_ISLNK(st.st_mode)) {
        if (links == Links::Refuse) {
            reason = "it is a symbolic link: refused, its target is left alone";
            return false;
        }
        // The rename must replace what the link names, not the link.
        std::error_code ec;
        m_path = std::filesystem::weakly_canonical(path, ec).string();
        if (ec) {
            reason = ec.message();
            return false;
        }
    }
    const bool targetExists = stat(m_path.c_str(), &st) == 0;
    if (targetExists && S_ISDIR(st.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    if (targetExists && !S_ISREG(st.st_mode)) {
        // A file of the data folder is the game's own: a pipe or a device in
        // its place is no file of the game's (and opening a pipe would wait
        // for a reader for ever).
        if (links == Links::Refuse) {
            reason = "it is not a regular file: refused, nothing waits on it";
            return false;
        }
        m_bDirect = true;
        m_fd = open(m_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0));
        if (m_fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }
    m_bDirect = false;
    std::string tmpl = FolderOf(m_path) + "/." + NameOf(m_path) + ".XXXXXX";
    m_fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (m_fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    m_tempPath = tmpl;
    // The new file keeps the mode of the one it replaces, or gets a new
    // file's, not mkstemp's private 0600.
    fchmod(m_fd, targetExists ? (st.st_mode & 07777) : NewFileMode());
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0) return Fail(EBADF);
    if (m_nError) return false;
    m_buffer.append(static_cast<const char*>(data), size);
    return m_buffer.size() < kBufferBytes || Flush();
}

bool OutputFile::Flush() {
    if (m_fd < 0) return Fail(EBADF);
    if (m_nError) return false;
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_buffer.clear();
            return Fail(n < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool OutputFile::Commit(std::string& reason) {
    if (m_fd < 0) {
        reason = std::strerror(m_nError ? m_nError : EBADF);
        return false;
    }
    Flush();
    // A device or a pipe has nothing to sync.
    if (!m_bDirect && !m_nError && fsync(m_fd) != 0) Fail(errno);
    if (close(m_fd) != 0 && errno != EINTR) Fail(errno);
    m_fd = -1;
    if (!m_bDirect && !m_nError && rename(m_tempPath.c_str(), m_path.c_str()) != 0) Fail(errno);
    if (m_nError) {
        if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
        m_tempPath.clear();
        reason = std::strerror(m_nError);
        return false;
    }
    m_tempPath.clear();
    return true;
}

void OutputFile::Abandon() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
    m_tempPath.clear();
    m_buffer.clear();
}

std::FILE* OpenRegularFileN(const std::string& path, std::string& reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        if (S_ISDIR(st.st_mode)) {
            reason = "it is a folder, not a file";
        } else {
            const char* kind = S_ISFIFO(st.st_mode) ? "a named pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
            reason = std::string("it is ") + kind + ", not a regular file: refused, nothing waits on it";
        }
        return nullptr;
    }
    // Reads of a regular file never wait anyway; the flag goes so that
    // nothing downstream sees EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        reason = std::strerror(errno);
        close(fd);
    }
    return file;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, Links links, std::string& reason) {
    OutputFile out;
    if (!out.Open(path, links, reason)) return false;
    out.Write(bytes);
    return out.Commit(reason);
}

}  // namespace Io
}  // namespace Osp
