/*
 * Turns the command line into an Options value and back into arguments. ParseOptions walks the
 * arguments once, left to right, and gives up at the first one it cannot accept, with a message in
 * error. Rules that concern the whole line are checked after the loop. RunArguments writes only
 * what a run needs, in a form that ParseOptions reads back, so a new run option has to be added to
 * both.
 */
#include "options.h"

#include <filesystem>

namespace qtp_player {

const char kUsage[] =
    "usage: qtp-player [--log FILE] [--quiet] [FOLDER]\n"
    "       qtp-player --register [--log FILE] [--quiet] [FOLDER]\n"
    "       qtp-player --unregister\n"
    "       qtp-player --send playpause|next|previous|close\n"
    "Runs the stand-in media player (window \"Quillon Tunes\"), playing the audio files of FOLDER\n"
    "or a built-in demo list. --register maps the shell names :QTPLAYER and :QTPLAYER3 to this\n"
    "program with the options given; --unregister removes them. --send gives the player that runs\n"
    "on this desktop a command, as the row does. Every change is reported as one line on standard\n"
    "output (not with --quiet) and in the --log file.\n";

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* error) {
    Options options;
    bool folderSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Parsing goes on after this, so an invalid argument later in the line still gives an
        // error instead of the help.
        if (argument == "--help" || argument == "-h") {
            options.action = Options::Action::Help;
        } else if (argument == "--register" || argument == "--unregister") {
            if (i != 0) {
                *error = argument + " comes first";
                return std::nullopt;
            }
            options.action = argument == "--register" ? Options::Action::Register : Options::Action::Unregister;
        } else if (argument == "--send") {
            const struct {
                const char* name;
                Options::Command command;
            } commands[] = {{"playpause", Options::Command::PlayPause},
                            {"next", Options::Command::Next},
                            {"previous", Options::Command::Previous},
                            {"close", Options::Command::Close}};
            // A missing command becomes an empty name, which matches nothing in the table and so
            // gets the same error as an unknown one.
            std::string name = i + 1 < arguments.size() ? arguments[i + 1] : "";
            bool known = false;
            for (const auto& c : commands) {
                if (name != c.name) continue;
                options.command = c.command;
                known = true;
            }
            if (i != 0 || !known || arguments.size() != 2) {
                *error = "--send takes one command, alone: playpause, next, previous or close";
                return std::nullopt;
            }
            options.action = Options::Action::Send;
            options.commandName = name;
            // Steps over the command name; otherwise the next round would take "next" in "--send
            // next" for a playlist folder.
            ++i;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--log") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                *error = "--log needs a file";
                return std::nullopt;
            }
            options.log = arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            *error = "unknown option " + argument;
            return std::nullopt;
        } else if (folderSeen) {
            *error = "one playlist folder only";
            return std::nullopt;
        } else {
            // An empty argument also lands here: it uses up the one folder allowed, yet leaves the
            // folder empty, which a run treats as no folder given.
            options.folder = argument;
            folderSeen = true;
        }
    }
    // This has to wait for the end of the loop, because --unregister comes first and the options
    // it excludes can only follow it.
    if (options.action == Options::Action::Unregister && (!options.log.empty() || options.quiet || folderSeen)) {
        *error = "--unregister takes no other option";
        return std::nullopt;
    }
    return options;
}

// The --register word itself is left out, so the mapped command starts the player instead of
// registering again. Relative paths are resolved against the directory current at this call.
std::vector<std::string> RunArguments(const Options& options) {
    std::vector<std::string> arguments;
    if (!options.log.empty()) {
        arguments.push_back("--log");
        arguments.push_back(std::filesystem::absolute(options.log).string());
    }
    if (options.quiet) arguments.push_back("--quiet");
    if (!options.folder.empty()) arguments.push_back(std::filesystem::absolute(options.folder).string());
    return arguments;
}

} // namespace qtp_player
