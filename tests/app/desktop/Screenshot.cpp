/*
 * Runs the player as a child process against a private X server and reads back the picture it
 * leaves. The fixture's Xvfb member starts the server when the test object is built, and SetUp
 * skips the test if no display came of it. Shoot then assembles the arguments, Player spawns the
 * process and waits for it under a deadline, and the PNG is loaded for the pixel helpers. Both
 * children are started from string vectors that must outlive the spawn call, since the argument
 * and environment arrays only point into them.
 */
#include "tests/app/desktop/Screenshot.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/desktop/DesktopOptions.h"

extern char** environ;

namespace screenshot {

namespace fs = std::filesystem;
using desktop::RgbaImage;

namespace {

// Every variable of this process's environment except those named in `drop`, then `add`.
std::vector<std::string> Environment(const std::vector<std::string>& drop,
                                     const std::vector<std::string>& add) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const std::string& d : drop) dropped = dropped || d == name;
        // A variable being added also displaces the inherited one: LP_NUM_THREADS=8 from outside
        // gives way to LP_NUM_THREADS=2, so the child never finds the name twice.
        for (const std::string& a : add) dropped = dropped || a.substr(0, a.find('=')) == name;
        if (!dropped) out.push_back(std::move(entry));
    }
    out.insert(out.end(), add.begin(), add.end());
    return out;
}

// Builds the null-terminated array that argv and envp need. The pointers go into `strings`, so the
// vector must not change or die while the array is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A child's exit status, or -1 when it had to be killed after `timeout`.
int Wait(pid_t pid, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, which leaves room to check the
    // deadline between naps.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be ignored, so this blocking wait ends soon and reaps the child
            // instead of leaving a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A death by signal is reported the way shells do: SIGSEGV (11) becomes 139, so a crash does
    // not read as exit status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, which it inherits under the same number that -displayfd
    // is given.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    auto argv = Pointers(args);
    std::vector<std::string> env = Environment({}, {});
    auto envp = Pointers(env);
    // A pid of 0 means there is no server: the reading loop below and the destructor both go by
    // it.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the child holds the last write end, so its death shows up as
    // end of file rather than as a wait for the full 15 seconds.
    close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pid_ && std::chrono::steady_clock::now() < end) {
        // Waiting in slices of 100 ms lets the loop look at the deadline even when nothing
        // arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        // Only the newline completes the number: "99" and a newline give ":99", while a number cut
        // short leaves the display empty.
        if (c == '\n') {
            display_ = ":" + number;
            break;
        }
        number += c;
    }
    close(fds[0]);
}

Xvfb::~Xvfb() {
    if (pid_) {
        kill(pid_, SIGTERM);
        // Gives the server five seconds to leave on SIGTERM before Wait kills it, and reaps it
        // either way.
        Wait(pid_, std::chrono::seconds(5));
    }
}

// Runs the player with `args` under `display` (empty: with no display at all).
PlayerRun Player(const std::vector<std::string>& args, const std::string& display, const fs::path& dir,
                 std::chrono::seconds timeout) {
    std::vector<std::string> argv = {MS_DESKTOP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // Two rasteriser threads: many of these tests run at once on a loaded machine.
    std::vector<std::string> add = {"LIBGL_ALWAYS_SOFTWARE=1", "LP_NUM_THREADS=2", "SDL_AUDIODRIVER=dummy",
                                    // Mesa and SDL keep allocations for the process's life, which
                                    // the leak checker would report as ours.
                                    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"};
    if (!display.empty()) add.push_back("DISPLAY=" + display);
    // The machine's own display settings never reach the player: it sees only the test's server.
    std::vector<std::string> env = Environment({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, add);
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files, not pipes, so a talkative player cannot block on a full pipe while
    // Wait sleeps. Truncating keeps an earlier run's text out.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto argp = Pointers(argv);
    auto envp = Pointers(env);
    pid_t pid = 0;
    PlayerRun run;
    // If the spawn fails, the status stays -1, the same as for a run killed at its timeout.
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data()) == 0)
        run.status = Wait(pid, timeout);
    posix_spawn_file_actions_destroy(&actions);
    run.out = test::ReadText(out);
    run.err = test::ReadText(err);
    return run;
}

Rgb At(const RgbaImage& image, int x, int yFromTop) {
    const uint8_t* p = image.at(x, yFromTop);
    return {p[0], p[1], p[2]};
}

// Compares channel by channel, bounds included: with a tolerance of 12, 100 matches 112 but not
// 113.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

void ExpectColor(const RgbaImage& image, int x, int y, Rgb want, int tolerance) {
    const Rgb got = At(image, x, y);
    EXPECT_TRUE(Near(got, want, tolerance))
        << "pixel (" << x << ", " << y << ") is " << Show(got) << ", expected " << Show(want);
}

// How many distinct colours a screenshot has, up to `limit` (a blank one has one).
int Colours(const RgbaImage& image, int limit) {
    // Looks at every third pixel of every third row, so a small detail may go uncounted. Stopping
    // at `limit` also keeps the linear search short.
    std::vector<uint32_t> seen;
    for (int y = 0; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 3) {
            const Rgb c = At(image, x, y);
            const uint32_t key = static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b);
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
                seen.push_back(key);
                if (static_cast<int>(seen.size()) >= limit) return limit;
            }
        }
    return static_cast<int>(seen.size());
}

void DesktopScreenshotTest::SetUp() {
    if (xvfb_.display().empty())
        GTEST_SKIP() << "Xvfb could not be started here (is the xvfb package installed?)";
}

RgbaImage DesktopScreenshotTest::Shoot(std::vector<std::string> args, const std::string& script,
                                       PlayerRun* runOut, std::chrono::seconds timeout) {
    const fs::path shot = dir_.path() / "shot.png";
    // A second shot in the same test reuses this path; without the removal, a run that wrote
    // nothing would pass off the earlier picture as its own.
    fs::remove(shot);
    args.insert(args.end(), {"--data", (dir_.path() / "data").string(), "--screenshot", shot.string()});
    if (!script.empty()) {
        test::WriteText(dir_.path() / "input.jsonl", script);
        args.insert(args.end(), {"--input", (dir_.path() / "input.jsonl").string()});
    }
    PlayerRun run = Player(args, xvfb_.display(), dir_.path(), timeout);
    // These checks record a failure and carry on, since a fatal gtest assertion only works in a
    // function returning void. The caller gets an image back even then.
    EXPECT_EQ(run.status, desktop::kExitDone) << run.err;
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(desktop::ReadPng(shot, image, error)) << error << "\n" << run.err;
    if (runOut) *runOut = run;
    return image;
}

}  // namespace screenshot
