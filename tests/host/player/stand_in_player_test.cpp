// The stand-in player: its playlist, what it reports for each command, its
// command line, its registration, and one player per desktop.
#include "options.h"
#include "player.h"
#include "playlist.h"
#include "report.h"

#include "support/player_fixture.h"
#include "support/private_desktop.h"
#include "support/temp_dir.h"

#include <ceplatform/desktop.h>
#include <ceplatform/shell_names.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace player_test {
namespace {

using qtp_player::Options;
using qtp_player::Player;
using qtp_player::Playlist;

// Tests the player at two levels. Playlist, Player, the option parser and the log's line escaping
// are called directly, while the PlayerProgram tests start the built program and judge it by exit
// status, report lines and window. A report line carries the track, the state and the title, so
// comparing its text checks the player's whole visible state after a command. The started program
// and this process share one desktop, which is why FindWindowW here finds the player's window. The
// environment is registered before main runs the tests, and the test framework owns and deletes
// it.
const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

class Folder : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on return. Its content is no real audio: a playlist has to choose by name.
    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }

    // Must stay above dir_, which is initialised from it; members are initialised in the order
    // they are declared.
    const qtp::test::TempDir temp_;
    const std::string dir_ = temp_.path();
};

TEST_F(Folder, AudioFilesInNameOrder) {
    // Mixed-case endings such as .OGG and .WaV must count as audio, while the text file and the
    // picture must be left out.
    for (const char* name : {"b song.mp3", "A.OGG", "notes.txt", "c.flac", "cover.jpg", "d.WaV"}) Touch(name);
    std::filesystem::create_directory(dir_ + "/e.mp3"); // a folder, not a file
    std::string error;
    std::optional<Playlist> playlist = Playlist::FromFolder(dir_, &error);
    ASSERT_TRUE(playlist) << error;
    // The first title is read before any move, since Next steps on and returns false at the last
    // track. Four files give three successful moves and four titles.
    std::vector<std::string> titles{playlist->CurrentTitle()};
    while (playlist->Next()) titles.push_back(playlist->CurrentTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "b song", "c", "d"}));
}

TEST_F(Folder, NoAudioOrNoFolderIsAnError) {
    Touch("readme.txt");
    std::string error;
    EXPECT_FALSE(Playlist::FromFolder(dir_, &error));
    EXPECT_NE(error.find("no audio file"), std::string::npos);
    // Emptied so that the next check cannot pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(Playlist::FromFolder(dir_ + "/missing", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(StandInPlayer, ReportsEachCommand) {
    Player player(Playlist::Demo());
    EXPECT_EQ(player.Started(), "started track=1/5 state=paused title=Morning Tide");
    // Previous on the first track stays there, but is still reported as a command.
    EXPECT_EQ(player.Command(40032), "previous track=1/5 state=paused title=Morning Tide");
    EXPECT_EQ(player.Command(40029), "playpause track=1/5 state=playing title=Morning Tide");
    // Four of these moves go from track 1 to track 5 and the other two stay at the end, as does
    // the checked one below: the list does not wrap round.
    for (int i = 0; i < 6; ++i) player.Command(40031);
    EXPECT_EQ(player.Command(40031), "next track=5/5 state=playing title=Quiet Hours");
    EXPECT_EQ(player.Command(40032), "previous track=4/5 state=playing title=Northern Line");
    EXPECT_EQ(player.Command(40029), "playpause track=4/5 state=paused title=Northern Line");
    // An unknown id is reported with its number and changes neither track nor state.
    EXPECT_EQ(player.Command(12345), "ignored-command id=12345 track=4/5 state=paused title=Northern Line");
    EXPECT_EQ(player.MenuLoopEnded(), "menuloop-end track=4/5 state=paused title=Northern Line");
}

// A command chosen from a menu can arrive twice, once sent inside the menu loop and once queued
// after it. The player has to take the second as the same press, or one press would move two
// tracks.
TEST(StandInPlayer, QueuedRepeatOfAMenuCommandIsOnePress) {
    Player player(Playlist::Demo());
    // From track 1 to track 4, which leaves room to tell one step back from two.
    for (int i = 0; i < 3; ++i) player.Command(40031);
    // previous, sent; the menu loop ends; previous again, queued.
    EXPECT_EQ(player.Command(40032), "previous track=3/5 state=paused title=Paper Lanterns");
    EXPECT_EQ(player.MenuLoopEnded(), "menuloop-end track=3/5 state=paused title=Paper Lanterns");
    // The same command straight after the loop's end is reported as a repeat and the track stays
    // at 3. That uses up the wait, so the press after it moves to 2.
    EXPECT_EQ(player.Command(40032), "repeat track=3/5 state=paused title=Paper Lanterns");
    // The next press acts again.
    EXPECT_EQ(player.Command(40032), "previous track=2/5 state=paused title=Harbour Lights");
    // A different command after the menu loop is no repeat.
    player.MenuLoopEnded();
    // The last command before the loop ended was previous, so next is a new press and moves from 2
    // to 3.
    EXPECT_EQ(player.Command(40031), "next track=3/5 state=paused title=Paper Lanterns");

    // A menu loop ending with no command before it awaits nothing.
    Player fresh(Playlist::Demo());
    fresh.MenuLoopEnded();
    EXPECT_EQ(fresh.Command(40031), "next track=2/5 state=paused title=Harbour Lights");
    fresh.MenuLoopEnded();
    // The first ending awaits a repeat of the next command above. The second ending has no command
    // since the first, so it must cancel that wait; otherwise the press below would be swallowed
    // and the track would stay at 2.
    fresh.MenuLoopEnded();
    EXPECT_EQ(fresh.Command(40031), "next track=3/5 state=paused title=Paper Lanterns");
}

TEST(StandInPlayer, CommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        // Rows that must fail leave this empty; the loop goes on to the next row before it would
        // be compared.
        Options::Action action;
        std::string log, folder;
    } cases[] = {
        {{}, true, Options::Action::Run, "", ""},
        {{"music"}, true, Options::Action::Run, "", "music"},
        {{"--log", "l.txt", "music"}, true, Options::Action::Run, "l.txt", "music"},
        {{"--register", "--log", "l.txt"}, true, Options::Action::Register, "l.txt", ""},
        {{"--quiet", "music"}, true, Options::Action::Run, "", "music"},
        {{"--unregister"}, true, Options::Action::Unregister, "", ""},
        {{"--help"}, true, Options::Action::Help, "", ""},
        {{"--log"}, false, {}, "", ""},
        {{"--log", ""}, false, {}, "", ""},
        {{"a", "b"}, false, {}, "", ""},
        {{"--loud"}, false, {}, "", ""},
        {{"music", "--register"}, false, {}, "", ""},
        {{"--unregister", "music"}, false, {}, "", ""},
        {{"--unregister", "--quiet"}, false, {}, "", ""},
        {{"--send", "next"}, true, Options::Action::Send, "", ""},
        {{"--send"}, false, {}, "", ""},
        {{"--send", "louder"}, false, {}, "", ""},
        {{"--send", "next", "music"}, false, {}, "", ""},
        {{"music", "--send", "next"}, false, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::string error;
        std::optional<Options> options = qtp_player::ParseOptions(c.arguments, &error);
        // An assertion and not an expectation, because the lines below read the options through
        // the optional.
        ASSERT_EQ(options.has_value(), c.ok);
        if (!options) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->action, c.action);
        EXPECT_EQ(options->log, c.log);
        EXPECT_EQ(options->folder, c.folder);
    }
    std::string error;
    EXPECT_TRUE(qtp_player::ParseOptions({"--quiet"}, &error)->quiet);
    EXPECT_EQ(qtp_player::ParseOptions({"--send", "previous"}, &error)->command, Options::Command::Previous);
    EXPECT_EQ(qtp_player::ParseOptions({"--send", "close"}, &error)->command, Options::Command::Close);
    EXPECT_FALSE(qtp_player::ParseOptions({"music"}, &error)->quiet);

    // Relative paths must come back absolute, since a registered player may be started from
    // another folder. The quiet flag is kept, and the folder comes last as the one argument
    // without an option.
    Options relative;
    relative.log = "l.txt";
    relative.folder = "music";
    relative.quiet = true;
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(qtp_player::RunArguments(relative),
              (std::vector<std::string>{"--log", cwd + "/l.txt", "--quiet", cwd + "/music"}));
}

// Returns a value with its stored nulls, so expected strings must spell them out: "abc" is stored
// as 8 bytes and comes back as 4 units. A failure comes back as a text in brackets, which then
// shows up in the failed comparison. The type is left alone if the key cannot be opened.
std::u16string ReadText(const char16_t* shellName, const char16_t* value, DWORD* type) {
    std::u16string path = std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + shellName;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"(no key)";
    // Room for 1024 units; a longer value makes the query fail and reads as "(no value)".
    WCHAR data[1024] = {};
    DWORD bytes = sizeof data;
    LONG status = RegQueryValueExW(key, value, nullptr, type, reinterpret_cast<LPBYTE>(data), &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(data, bytes / 2) : u"(no value)";
}

// Widens byte by byte, which is right for ASCII text only; a longer UTF-8 sequence would become
// one unit per byte.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST_F(PlayerProgram, RegistersBothShellNames) {
    std::string folder = dir_ + "/music";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(RunPlayer({"--register", "--log", log_, folder}), 0);
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS); // see what the other process wrote
    // The registered program is compared as a full path with links resolved.
    std::u16string program = Wide(std::filesystem::canonical(QTP_PLAYER).string());
    for (const char16_t* name : {u"QTPLAYER", u"QTPLAYER3"}) {
        DWORD type = 0;
        EXPECT_EQ(ReadText(name, u"Program", &type), program + u'\0');
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // A REG_MULTI_SZ value ends each string with a null and the list with one more, hence the
        // two at the end. The first null is built by count, because a null inside a literal would
        // cut the string there.
        EXPECT_EQ(ReadText(name, u"Arguments", &type),
                  u"--log" + std::u16string(1, 0) + Wide(log_) + u'\0' + Wide(folder) + u'\0' + u'\0');
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    }
    ASSERT_EQ(RunPlayer({"--unregister"}), 0);
    // Unregistering again with nothing registered must also succeed.
    ASSERT_EQ(RunPlayer({"--unregister"}), 0);
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(ReadText(u"QTPLAYER", u"Program", &type), u"(no key)");
}

// --send: each command reaches the running player as the row's does; with
// no player it fails.
TEST_F(PlayerProgram, SendCommandsTheRunningPlayer) {
    EXPECT_EQ(RunPlayer({"--send", "next"}), 1);
    qtp::test::ChildProcess player;
    ASSERT_TRUE(player.Start(QTP_PLAYER, {"--quiet", "--log", log_}));
    // The started line shows that the player is up; a command sent earlier could find no player
    // and fail with status 1, as above.
    ASSERT_EQ(WaitForLines(1).size(), 1u);
    EXPECT_EQ(RunPlayer({"--send", "next"}), 0);
    EXPECT_EQ(RunPlayer({"--send", "playpause"}), 0);
    EXPECT_EQ(RunPlayer({"--send", "previous"}), 0);
    EXPECT_EQ(RunPlayer({"--send", "close"}), 0);
    // One line for the start and one for each of the four commands, in the order they were sent.
    // Playing goes on across the change of track.
    EXPECT_EQ(WaitForLines(5), (std::vector<std::string>{"started track=1/5 state=paused title=Morning Tide",
                                                         "next track=2/5 state=paused title=Harbour Lights",
                                                         "playpause track=2/5 state=playing title=Harbour Lights",
                                                         "previous track=1/5 state=playing title=Morning Tide",
                                                         "closing track=1/5 state=playing title=Morning Tide"}));
    // A normal exit with status 0 is required: a player killed by a signal would fail the first
    // half of the check.
    int status = player.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PlayerProgram, BadStartsSayWhy) {
    EXPECT_EQ(RunPlayer({"--loud"}), 2);
    EXPECT_EQ(RunPlayer({dir_ + "/no-such-folder"}), 2);
    EXPECT_EQ(RunPlayer({"--log", dir_ + "/no-such-folder/log"}), 2);
    // None of the failed starts may leave a window behind.
    EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), nullptr);
}

TEST_F(PlayerProgram, QuietPlayerReportsToItsLogOnly) {
    qtp::test::ChildProcess player;
    ASSERT_TRUE(player.Start(QTP_PLAYER, {"--quiet", "--log", log_}));
    EXPECT_EQ(WaitForLines(1), (std::vector<std::string>{"started track=1/5 state=paused title=Morning Tide"}));
    player.Kill(SIGTERM);
    EXPECT_EQ(player.ReadLine(), std::nullopt); // the end of its output, and nothing before it
    EXPECT_EQ(WaitForLines(2).back(), "closing track=1/5 state=paused title=Morning Tide");
}

TEST(PlayerLog, EveryLineIsOneLineOfUtf8) {
    struct Case {
        const char* what;
        // A std::string and not a plain pointer, so that a case can hold a null byte.
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"plain", "title=Blue Hour", "title=Blue Hour"},
        {"letters beyond ASCII", "title=Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "title=Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {"line breaks and a tab", "a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {"other control characters", std::string("\x1B[31m\x7F\x01", 7) + std::string(1, '\0'),
         "\\x1B[31m\\x7F\\x01\\x00"},
        {"a backslash", "AC\\DC", "AC\\\\DC"},
        {"C1 controls and separators", "\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9", "\\u0085|\\u2028|\\u2029"},
        {"bytes that are not UTF-8", "\xFF\xFEx", "\\xFF\\xFEx"},
        {"a sequence cut short", "\xE2\x82", "\\xE2\\x82"},
        {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtp_player::OneLine(c.text), c.line) << c.what;
    }
}

TEST_F(PlayerProgram, TrackNamesCannotSplitOrSpoilALogLine) {
    std::string folder = dir_ + "/music";
    std::filesystem::create_directory(folder);
    // A file name may hold a real line break and a byte that is not UTF-8; both have to reach the
    // log escaped, in the started line and in the closing line.
    std::ofstream(folder + "/Line\nBreak \xFF.mp3") << "x";
    qtp::test::ChildProcess player;
    ASSERT_TRUE(player.Start(QTP_PLAYER, {"--quiet", "--log", log_, folder}));
    EXPECT_EQ(WaitForLines(1), (std::vector<std::string>{"started track=1/1 state=paused title=Line\\nBreak \\xFF"}));
    player.Kill(SIGTERM);
    player.Reap();
    EXPECT_EQ(WaitForLines(2).back(), "closing track=1/1 state=paused title=Line\\nBreak \\xFF");
}

TEST_F(PlayerProgram, OnePlayerPerDesktopAndTerminationClosesIt) {
    qtp::test::ChildProcess first;
    ASSERT_TRUE(first.Start(QTP_PLAYER, {"--log", log_}));
    ASSERT_EQ(first.ReadLine(), "started track=1/5 state=paused title=Morning Tide");
    HWND window = FindWindowW(nullptr, u"Quillon Tunes");
    ASSERT_TRUE(window);
    // The first player's window came to the front.
    EXPECT_EQ(GetForegroundWindow(), window);

    // A second start ends with status 0 and leaves the first player in place: the window is the
    // same one, and the log still has its single started line.
    EXPECT_EQ(RunPlayer({"--log", log_}), 0);
    EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), window);
    EXPECT_EQ(WaitForLines(1).size(), 1u);

    first.Kill(SIGTERM);
    EXPECT_EQ(first.ReadLine(), "closing track=1/5 state=paused title=Morning Tide");
    int status = first.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PlayerProgram, StartsAndStopsBesideAPipeNamedLikeAWindow) {
    // Hides the environment pointer of the same name for the rest of this test.
    char desktop[4096];
    ASSERT_GT(CeGetDesktopDirectory(desktop, sizeof desktop), 0u);
    std::string pipe = std::string(desktop) + "/w-00010012";
    // A plain open of a pipe waits until its other end is opened, so a player that opened this
    // entry that way would hang. The five-second limits below turn such a hang into a failure.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    qtp::test::ChildProcess player;
    ASSERT_TRUE(player.Start(QTP_PLAYER, {}));
    EXPECT_EQ(player.ReadLine(std::chrono::seconds(5)), "started track=1/5 state=paused title=Morning Tide");
    player.Kill(SIGTERM);
    // (A player that ignores the signal is killed when the test ends.)
    ASSERT_EQ(player.ReadLine(std::chrono::seconds(5)), "closing track=1/5 state=paused title=Morning Tide");
    int status = player.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The desktop is shared with the other tests, so the pipe must not stay in it.
    std::filesystem::remove(pipe);
}

// A quiet player lets go of its output once it runs: a caller that reads
// it to its end is not held by the player (here, one that runs on).
TEST_F(PlayerProgram, AQuietPlayerDoesNotHoldItsCallersOutput) {
    qtp::test::ChildProcess player;
    // Errors go the same way as the output, so the end is seen only after the player has let go of
    // both.
    ASSERT_TRUE(player.Start(QTP_PLAYER, {"--quiet", "--log", log_}, {.errors = qtp::test::ChildErrors::WithOutput}));
    EXPECT_EQ(WaitForLines(1).size(), 1u);
    EXPECT_EQ(player.ReadLine(std::chrono::seconds(10)), std::nullopt);
    // No line can also mean that the ten seconds ran out; this tells a real end from a time-out.
    EXPECT_TRUE(player.OutputEnded());
    EXPECT_NE(qtp::test::ProcessState(player.Pid()), 0); // still running
    player.Kill(SIGTERM);
    player.Reap();
}

// A log that is a pipe which nobody reads: the player's thread blocks on a
// write, its queue fills and refuses posts. A termination signal still
// ends it, within a bound, and so does a second one at once.
TEST_F(PlayerProgram, TerminationEndsAPlayerWhoseQueueIsFull) {
    std::string fifo = dir_ + "/log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Opened before the player starts: without a reader, a plain open for writing would wait,
        // and a write would fail instead of blocking. O_NONBLOCK lets this open return although
        // there is no writer yet.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // held, never read
        ASSERT_GE(reader, 0);
        qtp::test::ChildProcess player;
        ASSERT_TRUE(player.Start(QTP_PLAYER, {"--quiet", "--log", fifo}));
        HWND window = nullptr;
        // The window is the sign that the player is up, because reading the log would drain the
        // pipe that has to fill. The wait is bounded: 4000 turns of 5 ms are at least 20 seconds.
        for (int i = 0; i < 4000 && !window; ++i) {
            window = FindWindowW(nullptr, u"Quillon Tunes");
            if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(window);
        int refused = 0;
        // Each handled command writes a log line until the pipe is full and the player's thread
        // stops there. Later posts pile up in its queue, and those it refuses are counted.
        for (int i = 0; i < 20000; ++i) refused += PostMessageW(window, WM_COMMAND, 40031, 0) ? 0 : 1;
        EXPECT_GT(refused, 0); // the queue was full when the signal came
        player.Kill(signal);
        bool ended = false;
        for (int i = 0; i < 2000 && !ended; ++i) { // ten seconds: a bound, not a measurement
            char state = qtp::test::ProcessState(player.Pid());
            // A process that has ended stays as a zombie, state Z, until it is reaped below, so
            // that counts as ended just like no process at all.
            ended = state == 0 || state == 'Z';
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(ended) << "the player is still running"; // killed as the test ends
        player.Reap();
        // Even a player stopped in the middle of a write must leave no window to be found.
        EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), nullptr);
        // With the player reaped, this closes the last end of the pipe and its unread data is
        // dropped, so the next signal's round starts with an empty pipe.
        close(reader);
    }
}

} // namespace
} // namespace player_test
