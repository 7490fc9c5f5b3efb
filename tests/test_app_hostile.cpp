// SPDX-License-Identifier: Zlib
// The real executable against the outside world: signals in the middle of a
// long headless run, outputs pointed at files they must not destroy or at
// devices that refuse every byte, links in the data folder, scripts that
// never end or are not files, and folders that cannot be had. Every wait on
// the program has a deadline, so a hang fails the test instead of stalling it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/records/TraceWriter.h"
#include "tests/HostileRun.h"

namespace {

using namespace tarvik_test;

// Starts the real program as a child process under hostile signals, paths, scripts and
// environments, and judges it from outside by exit status, stderr text and the bytes left on disk.
// Most tests are tables: a loop runs the program for a row's arguments and compares the outcome
// with the status and the message fragment in that row. The folder m_home serves as the data
// folder, while m_dir holds the scripts, outputs and files that have to survive. Status 2 means
// the request was refused, 1 that an output failed, 0 that the run was good. The last test starts
// no child and calls the trace formatter directly.
TEST_F(Hostile, ASignalEndsALongHeadlessRunAtOnceWithEveryOutputWhole) {
    // The statuses follow the shell convention of 128 plus the signal number: SIGINT is 2 and
    // gives 130, SIGTERM is 15 and gives 143. The program has to return them itself, since a
    // process killed by the signal has no exit status.
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const std::string trace = m_dir.File("trace.json"), shot = m_dir.File("shot.png");
        // Kept in m_out, so that the log is not among the files in m_dir that LeftOvers looks
        // through.
        const std::string errFile = m_out.File("stderr");
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Ten million frames are far more than the run can finish before the signal comes, so an
        // early end can only be the signal's work.
        const pid_t pid = SpawnChild({kTarvik, "--headless", "--frames", "10000000", "--res", TARVIK_TEST_RES,
                                      "--home", m_home.Path(), "--trace", trace, "--screenshot", shot},
                                     -1, -1, err);
        // The child has its own copy by now. Closing ours before the assertion keeps the
        // descriptor from leaking when the test returns early.
        close(err);
        ASSERT_GT(pid, 0);
        // Under way: the trace's temporary file has grown past its first frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool running = false;
        // Polls every 5 ms for up to 30 seconds. A signal sent straight after the spawn could
        // arrive before the trace has the hundred frames that the check further down asks for.
        while (!running && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& f : LeftOvers(m_dir.Path())) {
                std::error_code ec;
                running = running || std::filesystem::file_size(f, ec) > 100000;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(running) << Bytes(errFile);
        ASSERT_EQ(kill(pid, c.signal), 0);
        const auto signalled = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_TRUE(WaitForChild(pid, std::chrono::seconds(10), status)) << "the run went on after the signal";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
        RecordProperty(std::string("ms_to_exit_after_") + (c.signal == SIGINT ? "sigint" : "sigterm"), int(took.count()));
        // WIFEXITED is false for a process that died of the signal, so this separates a handled
        // signal from the default action. WEXITSTATUS has a meaning only once this holds.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending the run";
        EXPECT_EQ(WEXITSTATUS(status), c.status) << Bytes(errFile);
        EXPECT_NE(Bytes(errFile).find("host: stopped by"), std::string::npos) << Bytes(errFile);
        EXPECT_GT(CheckTrace(Bytes(trace)), 100);
        // Decoding the picture proves more than looking at its first bytes would: a file cut off
        // in the middle still starts like a PNG.
        SDL_Surface* picture = IMG_Load(shot.c_str());
        EXPECT_NE(picture, nullptr) << "the screenshot is not a whole PNG";
        if (picture) {
            EXPECT_EQ(picture->w, 400);
        }
        // SDL_FreeSurface accepts null, so the call can stand outside the check above.
        SDL_FreeSurface(picture);
        // The temporary file that the polling loop watched has to be gone, even though the run was
        // cut short.
        EXPECT_TRUE(LeftOvers(m_dir.Path()).empty());
    }
}

TEST_F(Hostile, OutputsThatWouldDestroyAFileAreRefusedBeforeTheRun) {
    const std::string script = m_dir.File("script.txt");
    const std::string scriptText = "# seed 3\n5 press 300 150\n6 release 200 100\n";
    Write(script, scriptText);
    const std::string replay = m_dir.File("r.txt");
    // Deliberately not a valid replay. The rows below expect the complaint about the clash of
    // paths, so that check has to come before the replay is parsed.
    const std::string replayText = "not even a replay, but the player's file\n";
    Write(replay, replayText);
    // A stored best, in the player's database.
    ASSERT_EQ(Run({"--headless", "--frames", "2"}).status, 0);
    const std::string db = m_home.File("Tarvik.Db");
    const std::string dbBytes = Bytes(db);
    // Bytes gives this text for a file that is not there. Without the guard, a database that was
    // never made would compare equal to itself in each row and prove nothing.
    ASSERT_NE(dbBytes, "<missing>");
    // Not created here. The rows that name it twice need the clash to be found from the paths
    // alone, and the file must still not exist after the refusal.
    const std::string same = m_dir.File("same");
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--frames", "3", "--headless", "--input", script, "--trace", script}, "--trace " + script + ": that is the file of --input " + script},
        {{"--frames", "3", "--headless", "--input", script, "--screenshot", script}, "that is the file of --input"},
        {{"--frames", "3", "--headless", "--input", script, "--frame-log", script}, "--frame-log " + script + ": that is the file of --input"},
        {{"--frames", "3", "--headless", "--trace", db}, "--trace " + db + ": that is in the data folder"},
        {{"--frames", "3", "--headless", "--frame-log", db}, "--frame-log " + db + ": that is in the data folder"},
        {{"--frames", "3", "--headless", "--screenshot", m_home.File("shot.png")}, "that is in the data folder"},
        {{"--frames", "3", "--headless", "--trace", same, "--screenshot", same}, "--screenshot " + same + ": that is also the file of --trace " + same},
        {{"--frames", "3", "--headless", "--trace", same, "--frame-log", same}, "that is also the file of --trace"},
        {{"--frames", "3", "--replay", replay, "--screenshot", replay}, "--screenshot " + replay + ": that is the file of --replay " + replay},
        {{"--frames", "3", "--replay", replay, "--frame-log", replay}, "that is the file of --replay"},
        {{"--verify", replay, "--frame-log", replay}, "that is the file of --verify"},
        {{"--export-replay", "last", db}, "--export-replay " + db + ": that is in the data folder"},
        {{"--frames", "3", "--headless", "--trace", std::string(TARVIK_TEST_RES) + "/ball.png"}, "that is in the resource folder"},
    };
    // Read before the loop, because one row aims an output at this real resource file and the rows
    // are compared with its first state.
    const std::string ball = Bytes(std::string(TARVIK_TEST_RES) + "/ball.png");
    // Each row checks all the files, not just the one it names, so a refusal that damages a
    // bystander also fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const Outcome run = Run(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(Bytes(script), scriptText);
        EXPECT_EQ(Bytes(replay), replayText);
        EXPECT_EQ(Bytes(db), dbBytes);
        EXPECT_EQ(Bytes(std::string(TARVIK_TEST_RES) + "/ball.png"), ball);
        EXPECT_FALSE(std::filesystem::exists(m_home.File("shot.png")));
        EXPECT_FALSE(std::filesystem::exists(same));
    }
}

// A headless run without --home plays in a scratch folder, yet the
// player's own data folder (the XDG one, or TARVIK_HOME) is just as
// protected: an output there is refused, and the database stays whole.
// A replay in its window plays at the real pace; given --frames, it stops
// there (with its screenshot) rather than at the end of its game.
TEST_F(Hostile, AReplayInItsWindowStopsAtTheFrameItIsGiven) {
    const std::string script = m_dir.File("shot.txt"), replay = m_dir.File("r.txt"), log = m_out.File("frames.txt"),
                      shot = m_out.File("shot.png");
    Write(script, "# seed 7\n5 press 265 190\n6 move 175 86\n8 release 175 86\n");
    // The order matters: this run plays the script so that there is a last game, the export writes
    // that game to the replay file, and only then can the replay be watched for three frames.
    ASSERT_EQ(Run({"--headless", "--input", script, "--frames", "2800"}).status, 0);
    ASSERT_EQ(Run({"--export-replay", "last", replay}).status, 0);
    const Outcome watched = Run({"--replay", replay, "--frames", "3", "--frame-log", log, "--screenshot", shot});
    EXPECT_EQ(watched.status, 0) << watched.err;
    std::istringstream lines(Bytes(log));
    std::string line;
    int frames = 0;
    while (std::getline(lines, line)) ++frames;
    EXPECT_EQ(frames, 3) << "frames drawn by the replay";
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the PNG signature.
    EXPECT_EQ(Bytes(shot).rfind("\x89PNG", 0), 0u) << "the screenshot of the last frame";
}

TEST_F(Hostile, OutputsInThePlayersOwnDataFolderAreRefusedWithoutHome) {
    const std::string xdg = m_dir.Path() + "/.local/share/tarvik";
    std::filesystem::create_directories(xdg);
    const std::string db = xdg + "/Tarvik.Db";
    Write(db, "the player's database\n");
    // Four routes to the same folder: HOME with the default path below it, an empty XDG_DATA_HOME
    // that counts as unset, an XDG_DATA_HOME that wins over a useless HOME, and TARVIK_HOME, which
    // names the folder itself with no "tarvik" added.
    const struct {
        std::vector<std::string> env;
        std::string file;
    } cases[] = {
        {{"HOME=" + m_dir.Path()}, db},
        {{"HOME=" + m_dir.Path(), "XDG_DATA_HOME="}, db},
        {{"HOME=/nonexistent", "XDG_DATA_HOME=" + m_dir.Path() + "/.local/share"}, db},
        {{"TARVIK_HOME=" + xdg}, db},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--trace", "--frame-log", "--screenshot"}) {
            SCOPED_TRACE(c.env.back() + " " + option);
            // Drops the variables inherited from whoever runs the tests, which could otherwise
            // point the program at another folder. env wants its options first, then the
            // assignments, then the command, so the parts are appended in that order.
            std::vector<std::string> argv = {"/usr/bin/env", "-u", "TARVIK_HOME", "-u", "XDG_DATA_HOME"};
            argv.insert(argv.end(), c.env.begin(), c.env.end());
            // A braced list in a range-for needs a single element type, hence the literals wrapped
            // in std::string.
            for (const std::string& a : {kTarvik, std::string("--res"), std::string(TARVIK_TEST_RES),
                                         std::string("--headless"), std::string("--frames"), std::string("3"),
                                         std::string(option), c.file})
                argv.push_back(a);
            const Outcome run = RunProgram(argv);
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_NE(run.err.find(std::string(option) + " " + c.file + ": that is in the data folder"), std::string::npos)
                << run.err;
            EXPECT_EQ(Bytes(db), "the player's database\n");
        }
    }
}

TEST_F(Hostile, AnOutputThatCannotBeWrittenFailsTheRunByNameAndKeepsWhatWasThere) {
    // On Linux, /dev/full opens normally but fails writes with "No space left on device". The
    // error therefore shows up only when bytes are written out, and the run has to report it then
    // with status 1.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* said;  // null: nothing said
    } cases[] = {
        {{"--headless", "--frames", "3", "--screenshot", "/dev/full"}, 1,
         "cannot write the screenshot /dev/full: No space left on device"},
        {{"--headless", "--frames", "3", "--trace", "/dev/full"}, 1,
         "cannot write the trace /dev/full: No space left on device"},
        {{"--frames", "3", "--record", "/dev/full"}, 1, "cannot write the record /dev/full: No space left on device"},
        // A device that takes every byte is written to directly, and is fine.
        {{"--headless", "--frames", "3", "--trace", "/dev/null", "--screenshot", "/dev/null"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.said) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        }
    }

    // A disk that fills up during the run: the files named keep their old
    // bytes, and no temporary file stays behind. bash sets the limit; the
    // ignored SIGXFSZ makes an oversized write fail instead of killing.
    const std::string trace = m_dir.File("trace.json"), shot = m_dir.File("shot.png");
    for (const std::string& option : {std::string("--trace"), std::string("--screenshot")}) {
        SCOPED_TRACE(option);
        const std::string& file = option == "--trace" ? trace : shot;
        Write(file, "the old bytes");
        // bash counts this limit in units of 1024 bytes, so no file may grow past 16 KiB. The
        // limit and the ignored signal both survive exec. The first argument after the command
        // text becomes $0, here the program, and the rest become $@, so paths need no quoting.
        const std::string command = "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"";
        const Outcome run = RunProgram({"/bin/bash", "-c", command, kTarvik, "--res", TARVIK_TEST_RES, "--home",
                                        m_home.Path(), "--headless", "--frames", "400", option, file});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        EXPECT_EQ(Bytes(file), "the old bytes");
        EXPECT_TRUE(LeftOvers(m_dir.Path()).empty());
    }
}

TEST_F(Hostile, LinksInTheDataFolderAreRefusedAndTheirTargetsLeftAlone) {
    const std::string victim = m_dir.File("victim.txt");
    Write(victim, "keep me");
    ASSERT_EQ(symlink(victim.c_str(), m_home.File("window-size.txt").c_str()), 0);
    // The target does not exist, so the link dangles. Opening it with permission to create would
    // make the file outside the data folder, which is what the test looks for afterwards.
    const std::string outside = m_dir.File("outside.db");
    ASSERT_EQ(symlink(outside.c_str(), m_home.File("Tarvik.Db").c_str()), 0);
    // A window run keeps its size at the end.
    const Outcome run = Run({"--frames", "3"});
    // Refused links cost the player only what would have been stored; the run itself still
    // succeeds.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Bytes(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(outside)) << "a database was made outside the data folder";
    EXPECT_NE(run.err.find(m_home.File("window-size.txt") + ": it is a symbolic link"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Tarvik.Db is a symbolic link"), std::string::npos) << run.err;
}

TEST_F(Hostile, ScriptsThatAreNoFilesOrNeverEndAreRefusedInOneCleanLine) {
    // The command is valid and only the length is wrong: 13 bytes plus 5000 spaces is 5013, over
    // the limit of 4096.
    Write(m_dir.File("long-line.txt"), "1 press 10 10" + std::string(5000, ' ') + "\n");
    const char control[] = "3 pr\x01\x1b[2Jess\0 1 2\n";
    // The explicit length keeps the zero byte inside the text and drops only the terminator. Built
    // from the bare pointer, the string would end at that zero.
    Write(m_dir.File("control.txt"), std::string(control, sizeof control - 1));
    // At 3002 bytes this line stays below the line limit, so it reaches the check of the word,
    // whose message then has to be shortened.
    Write(m_dir.File("word.txt"), "1 " + std::string(3000, 'w') + "\n");
    {
        // Sparse: 70 MiB of zeros that take no disk.
        const int fd = open(m_dir.File("huge.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // 70 << 20 is 73,400,320 bytes, above the limit of 64 MiB, which is 67,108,864.
        ASSERT_EQ(ftruncate(fd, 70 << 20), 0);
        close(fd);
    }
    const struct {
        std::string input;
        const char* said;
    } cases[] = {
        {"/dev/zero", "is not a regular file or a pipe"},
        {m_dir.Path(), "is a folder, not a script"},
        {"/proc/self/mem", "cannot be read: Input/output error"},
        {m_dir.File("missing.txt"), "cannot be read: No such file or directory"},
        {m_dir.File("huge.txt"), "is longer than 64 MiB"},
        {m_dir.File("long-line.txt"), "line 1: longer than 4096 bytes"},
        {m_dir.File("control.txt"), "got 'pr\\x01\\x1b[2Jess\\x00'"},
        {m_dir.File("word.txt"), "'... (3000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome run = Run({"--headless", "--input", c.input});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // The first newline has to be the last character, so there is exactly one line and it is
        // finished.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
        EXPECT_LT(run.err.size(), 400u) << "outside text is cut";
        // Plain char may be signed, and bytes from 0x80 up would then be negative and fail. The
        // cast lets them pass and still catches control bytes.
        for (char ch : run.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << "a raw control byte";
    }
}

TEST_F(Hostile, AScriptFromAPipeStillPlays) {
    const std::string fifo = m_dir.File("script.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Feeding the pipe needs its own thread, because Run holds this one until the program ends,
    // and the program cannot end before it has its script.
    std::thread writer([&] {
        // Opening blocks until the game opens its end; a game that never
        // does is killed by the run's limit, which closes it.
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string text = "2 press 300 150\n4 release 200 100\n";
        if (write(fd, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE() << "cannot feed the pipe";
        // Closing the only writing end gives the reader its end of file; until then it would go on
        // waiting for more script.
        close(fd);
    });
    const Outcome run = Run({"--headless", "--input", fifo, "--trace", m_dir.File("trace.json")});
    // Joined before the checks, since destroying a thread that is still joinable terminates the
    // test process.
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    // No --frames is given, so the script sets the length: its last command is at frame 4, and the
    // trace holds 4.
    EXPECT_EQ(CheckTrace(Bytes(m_dir.File("trace.json"))), 4);
}

TEST_F(Hostile, ADataFolderThatCannotBeHadSaysWhy) {
    // A plain file used as a parent folder: creating "home" below it fails with "Not a directory".
    // A folder asked for by name is required, hence status 2, unlike the run further down that has
    // none to find.
    Write(m_dir.File("plain"), "x");
    const Outcome blocked =
        RunProgram({kTarvik, "--res", TARVIK_TEST_RES, "--headless", "--home", m_dir.File("plain") + "/home"});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_NE(blocked.err.find("Not a directory"), std::string::npos) << blocked.err;

    const Outcome noHome = RunProgram({"/usr/bin/env", "-u", "HOME", "-u", "XDG_DATA_HOME", "-u", "TARVIK_HOME",
                                       kTarvik, "--res", TARVIK_TEST_RES, "--headless", "--frames", "2"});
    EXPECT_EQ(noHome.status, 0) << "the game plays without keeping anything";
    EXPECT_NE(noHome.err.find("no data folder"), std::string::npos) << noHome.err;
    EXPECT_NE(noHome.err.find("HOME"), std::string::npos) << noHome.err;
}

// JSON has no NaN or infinity; a ball gone wild must still give a valid line.
TEST(HostileTrace, NumbersThatAreNotFiniteAreWrittenAsNull) {
    TarvikGame game;  // constructed only: no image, no sound file
    Create_BOB(&game.m_ballStart, 0, 0, 24, 24, 1, BOB_FLAG_SINGLE_FRAME | BOB_FLAG_VISIBLE, 0, 0, 8);
    // Set after Create_BOB, which is given 0 for both positions, so that the bad values are the
    // ones formatted.
    game.m_ballStart.x = std::numeric_limits<float>::quiet_NaN();
    game.m_ballStart.y = -std::numeric_limits<float>::infinity();
    // The capture spans both calls. The second one's text is thrown away, as it is there only to
    // show that the notice is not repeated.
    testing::internal::CaptureStderr();
    const std::string line = TraceWriter::FormatFrame(1, 0, game, {});
    TraceWriter::FormatFrame(2, 0, game, {});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("\"waiting\":{\"x\":null,\"y\":null,"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    // Said once however many such values come (this process may have said it already).
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
    Destroy_BOB(&game.m_ballStart);
}

}  // namespace
