/*
 * Checks that opening a link starts the system's opener without leaving a child process behind,
 * and that a log message stays on one line. A script of the test's own is put on PATH under the
 * opener's name, so no real browser starts. PATH and the list of children belong to the whole
 * process, so the script folder must be in place before the call, and a child left by other code
 * would be noticed too. A LogCapture has to exist before the message it is meant to hold.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace si {
namespace {

namespace fs = std::filesystem;

// PATH pointed at a folder of our own, put back afterwards.
struct FakeOpenerPath {
    // The process id keeps two test programs running at once out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("si-opener-" + std::to_string(::getpid()));
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit FakeOpenerPath(const char* script) {
        fs::create_directories(dir);
        if (script) {
            // The unnamed stream is closed at the end of this statement, so the script is fully
            // written before it is made executable and run.
            std::ofstream(dir / "xdg-open") << script;
            fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        }
        ::setenv("PATH", dir.c_str(), 1);
    }
    ~FakeOpenerPath() {
        ::setenv("PATH", saved.c_str(), 1);
        fs::remove_all(dir);
    }
};

// waitpid fails with ECHILD only if there is no child at all. With WNOHANG it returns 0 for one
// still running and its id for one that has exited, so both count as left behind.
bool has_children() {
    int status = 0;
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

TEST(LinkOpener, LeavesNoChildProcessBehindAndSaysWhenItCannotStart) {
    {
        // An opener that is still running, or has exited, when the call returns.
        for (const char* script : {"#!/bin/sh\nexit 0\n", "#!/bin/sh\nsleep 0.3\n"}) {
            FakeOpenerPath path(script);
            LogCapture log;
            EXPECT_TRUE(open_in_system_browser("https://example.org/"));
            EXPECT_FALSE(has_children());
            EXPECT_FALSE(log.contains("could not start"));
        }
    }
    {
        FakeOpenerPath path(nullptr);  // no opener on PATH
        LogCapture log;
        EXPECT_FALSE(open_in_system_browser("https://example.org/"));
        EXPECT_TRUE(log.contains("could not start the system browser for https://example.org/"));
        EXPECT_FALSE(has_children());
    }
}

TEST(Log, ControlCharactersAreEscapedSoAMessageStaysOneLine) {
    struct Case {
        std::string message, written;
    };
    // The text with a zero byte needs its length given, since a plain literal would end there. The
    // last case shows that UTF-8 bytes pass through unchanged.
    for (const Case& c :
         {Case{"plain", "plain"}, Case{"two\nlines", "two\\nlines"}, Case{"tab\there\r", "tab\\there\\r"},
          Case{std::string("nul\0x", 5), "nul\\x00x"}, Case{"esc\x1b[31m", "esc\\x1b[31m"},
          Case{"del\x7f", "del\\x7f"}, Case{"caf\xc3\xa9", "caf\xc3\xa9"}}) {
        LogCapture log;
        current_log().write(LogLevel::Info, c.message);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].message, c.written);
    }
    // The case that showed it: a configured link with a line break in it.
    World w;
    LogCapture log;
    EXPECT_FALSE(w.app().open_url("https://example.org/\n[info] open link: https://evil.example/"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace si
