// SPDX-License-Identifier: Zlib
// The real executable against names that are not plain files: outputs that
// are windows on the shell's own descriptors, and resources or fonts that
// are pipes, folders or damaged files, data folders that are files or lie
// among the resources. A run that blocks is killed by the
// deadline and fails its case.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/HostileRun.h"

namespace {

using namespace tarvik_test;

const std::string kRes = TARVIK_TEST_RES;

// A font file whose tables are intact but whose outlines are all zeros: it
// opens and sizes itself, yet draws every figure as nothing.
std::string WithoutOutlines(const std::string& ttf) {
    std::string b = ttf;
    auto at = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(b[i])); };
    auto be32 = [&](std::size_t i) { return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3); };
    const std::size_t tables = at(4) << 8 | at(5);
    for (std::size_t t = 0; t < tables && 28 + 16 * t <= b.size(); ++t) {
        const std::size_t entry = 12 + 16 * t;
        if (b.compare(entry, 4, "glyf") != 0) continue;
        const std::size_t offset = be32(entry + 8), length = be32(entry + 12);
        if (offset + length <= b.size()) b.replace(offset, length, std::string(length, '\0'));
    }
    return b;
}

TEST_F(Hostile, OutputsNamedByTheShellsOwnDescriptorsAreWrittenInPlace) {
    // `>> log` and a pipe: what others wrote before and after stays, and the
    // trace lands between them. A name resolved and renamed over would leave
    // only the trace in the log, and fails outright on a pipe.
    const std::string log = m_dir.File("log.txt");
    const std::string play = "\"$0\" --res \"$1\" --home \"$2\" --headless --frames 3";
    for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
        SCOPED_TRACE(name);
        Write(log, "earlier\n");
        const Outcome appended = RunProgram({"/bin/bash", "-c", "(echo before; " + play + " --trace " + std::string(name) +
                                                                    "; echo after) >> \"$3\"",
                                             kTarvik, kRes, m_home.Path(), log});
        EXPECT_EQ(appended.status, 0) << appended.err;
        const std::string text = Bytes(log);
        ASSERT_EQ(text.rfind("earlier\nbefore\n", 0), 0u) << text.substr(0, 200);
        ASSERT_GE(text.size(), 6u);
        EXPECT_EQ(text.substr(text.size() - 6), "after\n") << text.substr(text.size() > 200 ? text.size() - 200 : 0);
        const std::string trace = text.substr(15, text.size() - 15 - 6);
        EXPECT_EQ(CheckTrace(trace), 3);
        EXPECT_TRUE(LeftOvers(m_dir.Path()).empty());

        const std::string piped = m_dir.File("piped.txt");
        const Outcome pipe = RunProgram({"/bin/bash", "-c", play + " --trace " + std::string(name) + " | cat > \"$3\"", kTarvik,
                                         kRes, m_home.Path(), piped});
        EXPECT_EQ(pipe.status, 0) << pipe.err;
        EXPECT_EQ(CheckTrace(Bytes(piped)), 3);
    }
    const std::string shot = m_dir.File("shot.png");
    const Outcome pipe = RunProgram(
        {"/bin/bash", "-c", play + " --screenshot /dev/stdout | cat > \"$3\"", kTarvik, kRes, m_home.Path(), shot});
    EXPECT_EQ(pipe.status, 0) << pipe.err;
    EXPECT_EQ(Bytes(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // A descriptor that is not open fails by name before anything is lost.
    const Outcome closed = RunProgram({"/bin/bash", "-c", play + " --trace /dev/fd/7", kTarvik, kRes, m_home.Path()});
    EXPECT_EQ(closed.status, 1) << closed.err;
    EXPECT_NE(closed.err.find("/dev/fd/7: Bad file descriptor"), std::string::npos) << closed.err;
}

TEST_F(Hostile, ResourcesAndFontsThatAreNoFilesAreRefusedAtOnceByName) {
    TempDir res;
    for (const auto& entry : std::filesystem::directory_iterator(kRes))
        std::filesystem::copy(entry.path(), res.File(entry.path().filename().string()));
    const std::string fifo = m_dir.File("font.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* file;  // in the resource folder, made a FIFO or a folder; null: the font variable
        bool folder;
        bool window;  // a window run on SDL's dummy drivers, which opens the mixer and reads the sounds
        int status;
        std::string said;
    } cases[] = {
        {"ball.png", false, false, 1, res.File("ball.png") + ": it is a named pipe, not a regular file"},
        {"ball.png", true, false, 1, res.File("ball.png") + ": it is a folder, not a file"},
        {"pip.wav", false, true, 0, res.File("pip.wav") + "): it is a named pipe, not a regular file"},
        {"GoBasket.mp3", false, true, 0, res.File("GoBasket.mp3") + "): it is a named pipe, not a regular file"},
        {"GoBasket.mp3", true, true, 0, res.File("GoBasket.mp3") + "): it is a folder, not a file"},
        {nullptr, false, false, 0, fifo + " (it is a named pipe, not a regular file"},
        // The window's icon is a nicety: without it the window keeps the default one.
        {"tarvik.png", false, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "TARVIK_FONT");
        const std::string path = c.file ? res.File(c.file) : "";
        const std::string kept = path + ".kept";
        if (c.file) {
            std::filesystem::rename(path, kept);
            ASSERT_EQ(c.folder ? mkdir(path.c_str(), 0700) : mkfifo(path.c_str(), 0600), 0);
        }
        std::vector<std::string> argv = {"/usr/bin/env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                         "TARVIK_FONT=" + (c.file ? std::string() : fifo), kTarvik, "--res",
                                         res.Path(), "--home", m_home.Path(), "--frames", "3"};
        if (!c.window) argv.push_back("--headless");
        const auto started = std::chrono::steady_clock::now();
        const Outcome run = RunProgram(argv);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "it waited on the file";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("the file is empty"), std::string::npos) << run.err;
        if (c.file) {
            std::filesystem::remove(path);
            std::filesystem::rename(kept, path);
        }
    }
    // The window's size, read at the start and written at the end, in the
    // data folder: a pipe there is neither read nor written.
    const std::string size = m_home.File("window-size.txt");
    std::filesystem::remove(size);  // kept by the window runs above
    ASSERT_EQ(mkfifo(size.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    const Outcome run = RunProgram({"/usr/bin/env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", kTarvik,
                                    "--res", res.Path(), "--home", m_home.Path(), "--frames", "3"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "it waited on the pipe";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(size + ": it is not a regular file: refused"), std::string::npos) << run.err;
}

TEST_F(Hostile, AFontThatCannotDrawTheFiguresGivesWayToTheSystemsFont) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::string ttf = Bytes(dejavu);
    ASSERT_NE(ttf, "<missing>") << "fonts-dejavu-core is one of the build's packages";
    Write(m_dir.File("cut.ttf"), ttf.substr(0, 5000));
    Write(m_dir.File("garbage.ttf"), std::string(4096, 'x'));
    Write(m_dir.File("no-outlines.ttf"), WithoutOutlines(ttf));
    // The picture with the system's font, the one every fallback must draw.
    const std::string expected = m_out.File("expected.png");
    const Outcome plain = RunProgram({"/usr/bin/env", "-u", "TARVIK_FONT", kTarvik, "--res", kRes, "--home",
                                      m_home.Path(), "--headless", "--seed", "5", "--frames", "40", "--screenshot", expected});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const struct {
        const char* file;
        const char* why;
    } cases[] = {{"cut.ttf", "Couldn't load"}, {"garbage.ttf", "Couldn't load"}, {"no-outlines.ttf", "draws no '0'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shot = m_out.File(std::string(c.file) + ".png");
        const Outcome run = RunProgram({"/usr/bin/env", "TARVIK_FONT=" + m_dir.File(c.file), kTarvik, "--res", kRes,
                                        "--home", m_home.Path(), "--headless", "--seed", "5", "--frames", "40", "--screenshot", shot});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("TARVIK_FONT=" + m_dir.File(c.file) + " cannot be used"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("drawing with the system's font"), std::string::npos) << run.err;
        EXPECT_TRUE(Bytes(shot) == Bytes(expected)) << "the figures are drawn as with the system's font";
    }
}

TEST_F(Hostile, ADataFolderThatIsAFileOrAmongTheResourcesIsRefused) {
    TempDir res;
    for (const auto& entry : std::filesystem::directory_iterator(kRes))
        std::filesystem::copy(entry.path(), res.File(entry.path().filename().string()));
    Write(m_dir.File("plain"), "x");
    const struct {
        std::string variable;  // TARVIK_HOME; empty: unset
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {m_dir.File("plain"), {}, "TARVIK_HOME: cannot make the folder '" + m_dir.File("plain") + "': Not a directory"},
        {"", {"--home", res.Path()}, "that is the resource folder"},
        {"", {"--home", res.Path() + "/"}, "that is the resource folder"},
        {"", {"--home", res.File("data")}, "that is inside the resource folder"},
        {res.Path() + "/.", {}, "that is the resource folder"},
        {res.File("data/deeper"), {}, "that is inside the resource folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + (c.args.empty() ? "" : c.args.back()));
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "TARVIK_HOME"};
        if (!c.variable.empty()) argv.push_back("TARVIK_HOME=" + c.variable);
        for (const std::string& a : {kTarvik, std::string("--res"), res.Path(), std::string("--headless"),
                                     std::string("--frames"), std::string("2")})
            argv.push_back(a);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Outcome run = RunProgram(argv);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(res.File("data"))) << "a folder was made among the resources";
        EXPECT_FALSE(std::filesystem::exists(res.File("Tarvik.Db"))) << "a database was made among the resources";
    }
}

// A listening socket that notes whether anyone came.
class Listener {
public:
    explicit Listener(const std::string& path) {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_ready = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_fd, 8) == 0;
    }
    ~Listener() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Ready() const { return m_ready; }
    bool SomeoneCame() const {
        const int peer = accept(m_fd, nullptr, nullptr);
        if (peer >= 0) close(peer);
        return peer >= 0;
    }

private:
    int m_fd = -1;
    bool m_ready = false;
};

// A headless run is a test or a verification: it opens no audio device and
// starts no desktop service, even where a desktop is there to be found. The
// bus and the sound server are sockets of the test's own; one that answers
// nothing would also hang a run that connected.
TEST_F(Hostile, AHeadlessRunWithADesktopAroundTouchesNeitherItsBusNorItsSoundServer) {
    const Listener bus(m_dir.File("bus.sock")), sound(m_dir.File("sound.sock"));
    // A lob that rebounds and scores, so that sounds are asked for.
    Write(m_dir.File("lob.txt"), "# seed 20\n10 press 324 167\n11 move 209 5\n12 release 209 5\n");
    ASSERT_TRUE(bus.Ready() && sound.Ready()) << std::strerror(errno);
    // The drivers' own choice, as a desktop session leaves them: neither the
    // tests' dummy audio nor their dummy video.
    const Outcome run = RunProgram({"/usr/bin/env", "-u", "SDL_AUDIODRIVER", "-u", "SDL_VIDEODRIVER", "DISPLAY=:99",
                                    "DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_dir.File("bus.sock"),
                                    "PULSE_SERVER=unix:" + m_dir.File("sound.sock"), kTarvik, "--res", kRes,
                                    "--home", m_home.Path(), "--headless", "--frames", "110",
                                    "--input", m_dir.File("lob.txt"), "--trace", m_dir.File("trace.json")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(bus.SomeoneCame()) << "the desktop bus was started";
    EXPECT_FALSE(sound.SomeoneCame()) << "the sound server was asked for a device";
    EXPECT_EQ(run.err.find("audio:"), std::string::npos) << run.err;
    // The sounds are still reported, frame by frame, as ever.
    EXPECT_NE(Bytes(m_dir.File("trace.json")).find("\"sounds\":[\""), std::string::npos);
}

// Pixel (x, y) of a PNG as 0xAARRGGBB; the picture's size through w and h.
std::vector<std::uint32_t> Pixels(const std::string& png, int& w, int& h) {
    std::vector<std::uint32_t> pixels;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    w = h = 0;
    if (argb) {
        w = argb->w;
        h = argb->h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x]);
    }
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return pixels;
}

// A new best the store cannot take (a folder in the file's place, a disk
// that is full) is the player's best all the same: shown on the time-up
// screen with the notice along its foot, said in the log with the store's
// own reason, and the headless run fails, as for a file held by another.
TEST_F(Hostile, ANewBestTheStoreCannotTakeShowsAsNotSavedWithTheReasonAndFailsTheRun) {
    // Three shots from the popups screen's script, then the time-up.
    const std::string script = m_dir.File("shots.txt");
    Write(script, "# seed 20\n10 press 324 167\n11 move 209 5\n12 release 209 5\n110 press 191 171\n"
                  "111 move 137 5\n112 release 137 5\n210 press 191 171\n211 move 137 5\n212 release 137 5\n");
    const std::vector<std::string> game = {"--headless", "--input", script, "--frames", "2750"};
    auto play = [&](const std::string& home, const std::string& limit, const std::string& shot) {
        std::vector<std::string> argv = {"/bin/bash", "-c", "trap '' XFSZ; " + limit + " exec \"$0\" \"$@\"",
                                         kTarvik, "--res", kRes, "--home", home};
        argv.insert(argv.end(), game.begin(), game.end());
        if (!shot.empty()) argv.insert(argv.end(), {"--screenshot", shot});
        return RunProgram(argv);
    };
    const std::string sound = m_out.File("sound.png");
    const Outcome fine = play(m_dir.File("sound-home"), "", sound);
    ASSERT_EQ(fine.status, 0) << fine.err;

    // A folder where the file would be.
    TempDir folder;
    ASSERT_EQ(mkdir(folder.File("Tarvik.Db").c_str(), 0700), 0);
    const std::string shot = m_out.File("folder.png");
    const Outcome refused = play(folder.Path(), "", shot);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("db: the best score 225 cannot be stored (" + folder.File("Tarvik.Db") +
                               " is not a regular file but a folder"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("db: the best score 225 was not stored: " + folder.File("Tarvik.Db")),
              std::string::npos)
        << refused.err;
    int w = 0, h = 0, sw = 0, sh = 0;
    const std::vector<std::uint32_t> picture = Pixels(shot, w, h), expected = Pixels(sound, sw, sh);
    ASSERT_TRUE(w == 400 && h == 240 && sw == 400 && sh == 240) << refused.err;
    // HIGH SCORE 225 as on a store that took it; the notice's band below.
    int differing = 0;
    for (int i = 0; i < 400 * 225; ++i) differing += picture[i] != expected[i];
    EXPECT_EQ(differing, 0) << "the time-up screen differs above the notice (the old best shown?)";
    EXPECT_EQ(picture[239 * 400 + 399], 0xFF181820u) << "no notice along the foot";
    EXPECT_NE(picture[239 * 400 + 399], expected[239 * 400 + 399]);

    // A full disk under a file that holds an older best: a file-size limit
    // of 4 KiB leaves room for the run's messages, none for SQLite's journal
    // or for any page of the file.
    TempDir full;
    ASSERT_EQ(RunProgram({kTarvik, "--res", kRes, "--home", full.Path(), "--headless", "--frames", "2"}).status, 0);
    const std::string before = Bytes(full.File("Tarvik.Db"));
    const Outcome disk = play(full.Path(), "ulimit -f 4;", "");
    EXPECT_EQ(disk.status, 1) << disk.err;
    EXPECT_NE(disk.err.find("db: the best score 225 cannot be stored ("), std::string::npos) << disk.err;
    EXPECT_NE(disk.err.find("db: the best score 225 was not stored: "), std::string::npos) << disk.err;
    EXPECT_TRUE(Bytes(full.File("Tarvik.Db")) == before) << "the file changed";
}

}  // namespace
