// SPDX-License-Identifier: Zlib
// BoardFiles.cpp: the account and the queue on disk.
#include "app/board/BoardFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Board {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kAccountFile = "board.json";
const char* const kSecretFile = "board-secret";
const char* const kQueueFolder = "board-queue";

// False means the file could not be opened or read. An empty file still gives true and an empty
// text: copying no characters marks s as failed, not in.
bool ReadAll(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Writes text to path through a temporary file beside it, created with mode
// (so a secret is never readable by others, not even for a moment), synced
// and renamed over path.
bool WriteAtomically(const std::string& path, const std::string& text, mode_t mode, std::string& error) {
    // The temporary file must lie in the same folder, since a rename replaces its target in one
    // step only within one file system.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL, after the unlink, insists on a new file: a leftover from a crash, with its own mode,
    // is never written into.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The umask may have taken bits away, never added any; make it exact.
    ::fchmod(fd, mode);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the text; the loop then goes on from done. A result of 0
        // counts as failure, or the loop might never end.
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    // The bytes must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // Taken before close, which may overwrite errno.
    const int saved = errno;
    // close stands first in the condition so that it runs even when the write failed; the other
    // order would leak the descriptor.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Two digits a byte, high half first: "a/" becomes "612f". Whatever a run's id holds, it cannot
// add a slash or a dot to the file name, and different ids get different names.
std::string Hex(const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace

bool LoadAccount(const std::string& folder, Account& account, std::string& error) {
    account = Account();
    std::string text;
    if (!ReadAll(folder + "/" + kAccountFile, text)) return true;
    // The last argument turns exceptions off; broken text comes back as a discarded value instead.
    const json o = json::parse(text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) {
        error = folder + "/" + kAccountFile + " is not the board's settings (left as it is)";
        return false;
    }
    // A key that is absent or not a string reads as empty, so one odd field does not throw or
    // spoil the others.
    auto text_of = [&](const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    account.server = text_of("server");
    account.player = text_of("player");
    account.name = text_of("name");
    if (const auto it = o.find("on"); it != o.end() && it->is_boolean()) account.on = *it;
    std::string secret;
    // No secret file is no error: HasPlayer is then false, and the player counts as unregistered.
    if (ReadAll(folder + "/" + kSecretFile, secret)) {
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
        account.secret = secret;
    }
    return true;
}

bool SaveAccount(const std::string& folder, const Account& account, std::string& error) {
    const json o = {{"server", account.server}, {"on", account.on}, {"player", account.player}, {"name", account.name}};
    // The secret goes first, so that board.json does not name a new player whose secret could not
    // be stored. An empty secret writes nothing and leaves an old secret file in place, which is
    // why ForgetPlayer unlinks it itself.
    if (!account.secret.empty() &&
        !WriteAtomically(folder + "/" + kSecretFile, account.secret + "\n", S_IRUSR | S_IWUSR, error))
        return false;
    return WriteAtomically(folder + "/" + kAccountFile, o.dump(2) + "\n", 0644, error);
}

bool ForgetPlayer(const std::string& folder, std::string& error) {
    Account account;
    if (!LoadAccount(folder, account, error)) return false;
    account.player.clear();
    account.name.clear();
    account.secret.clear();
    // A secret already gone counts as removed, so a call that failed later on can be repeated. If
    // the save below fails, the old id stays on disk, but without a secret HasPlayer is false.
    if (::unlink((folder + "/" + kSecretFile).c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove the board's secret: " + std::string(std::strerror(errno));
        return false;
    }
    return SaveAccount(folder, account, error);
}

Queue::Queue(std::string folder) : m_folder(std::move(folder) + "/" + kQueueFolder) {}

std::string Queue::FileOf(const std::string& run) const { return m_folder + "/" + Hex(run) + ".json"; }

// The file is named after the run, so adding the same run again replaces its entry, with a new
// time, and never makes a second one.
bool Queue::Add(const Pending& pending, std::string& error) {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        error = "cannot make " + m_folder + ": " + ec.message();
        return false;
    }
    // The time it was added orders the queue after a restart.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const json o = {{"run", pending.run},
                    {"board", pending.board},
                    {"replay", pending.replay},
                    {"added", std::chrono::duration_cast<std::chrono::microseconds>(now).count()}};
    return WriteAtomically(FileOf(pending.run), o.dump() + "\n", 0600, error);
}

bool Queue::Remove(const std::string& run) {
    return ::unlink(FileOf(run).c_str()) == 0 || errno == ENOENT;
}

std::vector<Pending> Queue::Load() const {
    std::vector<std::pair<long long, Pending>> found;
    std::error_code ec;
    for (const fs::directory_entry& file : fs::directory_iterator(m_folder, ec)) {
        // Also passes over the temporary files of WriteAtomically, whose extension is ".new".
        if (file.path().extension() != ".json") continue;
        std::string text;
        if (!ReadAll(file.path().string(), text)) continue;
        const json o = json::parse(text, nullptr, false);
        if (o.is_discarded() || !o.is_object()) continue;
        const auto run = o.find("run"), board = o.find("board"), replay = o.find("replay"), added = o.find("added");
        if (run == o.end() || !run->is_string() || board == o.end() || !board->is_string() || replay == o.end() ||
            !replay->is_string())
            continue;
        // An entry without a whole-number time gets 0 and so goes ahead of the dated ones.
        const long long at = added != o.end() && added->is_number_integer() ? added->get<long long>() : 0;
        found.push_back({at, Pending{*run, *board, *replay}});
    }
    // Compares the times alone; entries with equal times keep the order in which the folder listed
    // them.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Pending> queue;
    for (auto& f : found) queue.push_back(std::move(f.second));
    return queue;
}

}  // namespace Board
