// OspIoStamp.cpp: DbFileStamp, read with a few system calls and no SQLite
// connection. The SQLite file header (big-endian) holds at offset 18 and 19
// the read and write format versions (1: rollback journal, 2: WAL), at 24 the
// change counter and at 92 the counter value the header is valid for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "OspIo.h"
#include "OspPaths.h"

namespace Osp {
namespace Host {

namespace {

// SQLite's lock bytes: pending, reserved, then the 510-byte shared range.
constexpr off_t kLockBytesStart = 0x40000000;
constexpr off_t kLockBytesLength = 512;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

unsigned int BigEndian32(const unsigned char* p) {
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
}

// The one descriptor kept open, on the inode last looked at. Replaced only
// when the path names another inode; the old inode's locks, if any, belong
// to a file nobody reaches by this path any more.
struct HeldFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

bool FileFor(const std::string& hostPath, const struct stat& st, int& fd) {
    static HeldFile held;
    if (held.fd < 0 || held.dev != st.st_dev || held.ino != st.st_ino) {
        if (held.fd >= 0) close(held.fd);
        held = HeldFile();
        const int opened = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (opened < 0) return false;
        struct stat openedSt;
        if (fstat(opened, &openedSt) != 0 || openedSt.st_dev != st.st_dev || openedSt.st_ino != st.st_ino) {
            close(opened);
            return false;
        }
        held.fd = opened;
        held.dev = st.st_dev;
        held.ino = st.st_ino;
    }
    fd = held.fd;
    return true;
}

bool Exists(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0;
}

}  // namespace

bool DbFileStamp::operator==(const DbFileStamp& o) const {
    return fileDev == o.fileDev && fileIno == o.fileIno && fileSize == o.fileSize && fileMode == o.fileMode &&
           fileMtimeNs == o.fileMtimeNs && fileCtimeNs == o.fileCtimeNs && folderMtimeNs == o.folderMtimeNs &&
           folderCtimeNs == o.folderCtimeNs && folderMode == o.folderMode && euid == o.euid &&
           changeCounter == o.changeCounter && versionValidFor == o.versionValidFor;
}

bool ReadDbFileStamp(const Osp::Base::String& path, DbFileStamp& stamp) {
    std::string hostPath;
    if (!ResolvePath(path, hostPath)) return false;
    struct stat fileSt, folderSt;
    if (stat(hostPath.c_str(), &fileSt) != 0 || !S_ISREG(fileSt.st_mode)) return false;
    const std::string folder = std::filesystem::path(hostPath).parent_path().string();
    if (stat(folder.c_str(), &folderSt) != 0) return false;
    // A journal means a write is under way or must be rolled back by the
    // next connection: only SQLite can say what is committed then.
    if (Exists(hostPath + "-journal") || Exists(hostPath + "-wal")) return false;

    int fd = -1;
    if (!FileFor(hostPath, fileSt, fd)) return false;
    struct flock probe;
    std::memset(&probe, 0, sizeof probe);
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBytesStart;
    probe.l_len = kLockBytesLength;
    // A write lock anywhere in the range is a writer at work (reserved,
    // pending or exclusive), or someone keeping everyone out.
    if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;

    unsigned char header[100];
    if (pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1) return false;

    stamp.fileDev = fileSt.st_dev;
    stamp.fileIno = fileSt.st_ino;
    stamp.fileSize = static_cast<unsigned long long>(fileSt.st_size);
    stamp.fileMode = fileSt.st_mode;
    stamp.fileMtimeNs = Nanoseconds(fileSt.st_mtim);
    stamp.fileCtimeNs = Nanoseconds(fileSt.st_ctim);
    stamp.folderMtimeNs = Nanoseconds(folderSt.st_mtim);
    stamp.folderCtimeNs = Nanoseconds(folderSt.st_ctim);
    stamp.folderMode = folderSt.st_mode;
    stamp.euid = geteuid();
    stamp.changeCounter = BigEndian32(header + 24);
    stamp.versionValidFor = BigEndian32(header + 92);
    return true;
}

}  // namespace Host
}  // namespace Osp
