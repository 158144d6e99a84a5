/*
 * Builds a list of titles, fixed in advance or taken from file names, and moves a zero-based
 * position through it. Both ways of making a list give at least one title, and the moves never
 * leave the list, so the current title can be read without a check.
 */
#include "playlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace qtp_player {

namespace {

bool IsAudioExtension(std::string extension) {
    static const char* const kExtensions[] = {".mp3", ".wma", ".wav", ".ogg", ".oga", ".opus", ".flac", ".m4a", ".aac"};
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

} // namespace

Playlist Playlist::Demo() {
    return Playlist({"Morning Tide", "Harbour Lights", "Paper Lanterns", "Northern Line", "Quiet Hours"});
}

std::optional<Playlist> Playlist::FromFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        *error = "cannot read the folder " + folder + ": " + ec.message();
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : it) {
        // The error-code form answers false for an entry that cannot be examined, so that entry is
        // skipped. Subfolders are not searched.
        if (entry.is_regular_file(ec) && IsAudioExtension(entry.path().extension().string()))
            files.push_back(entry.path().filename());
    }
    if (files.empty()) {
        *error = "the folder " + folder + " holds no audio file";
        return std::nullopt;
    }
    // Sorting uses full file names, before the extension goes; song.mp3 and song.ogg remain two
    // tracks, both titled "song".
    std::sort(files.begin(), files.end());
    std::vector<std::string> titles;
    for (const fs::path& file : files) titles.push_back(file.stem().string());
    return Playlist(std::move(titles));
}

bool Playlist::Next() {
    if (current_ + 1 >= titles_.size()) return false;
    ++current_;
    return true;
}

bool Playlist::Previous() {
    if (current_ == 0) return false;
    --current_;
    return true;
}

} // namespace qtp_player
