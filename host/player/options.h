// The player's command line:
//
//   qtp-player [--log FILE] [--quiet] [FOLDER]     run (FOLDER: the playlist;
//                                                  --quiet: no lines on
//                                                  standard output)
//   qtp-player --register [run options]            map :QTPLAYER and
//                                                  :QTPLAYER3 to this program,
//                                                  run with these options
//   qtp-player --unregister                        remove both mappings
//   qtp-player --send playpause|next|previous|close
//                                                  command the running player
//   qtp-player --help
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qtp_player {

struct Options {
    enum class Action { Run, Register, Unregister, Send, Help };
    enum class Command { PlayPause, Next, Previous, Close };
    Action action = Action::Run;
    Command command = Command::PlayPause; // for Send
    std::string commandName;
    std::string log;
    bool quiet = false;
    std::string folder;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* error);

// The options of a run, as arguments with absolute paths (for the mapping,
// which a launch from any directory uses).
std::vector<std::string> RunArguments(const Options& options);

extern const char kUsage[];

} // namespace qtp_player
