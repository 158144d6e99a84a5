// The player's playlist: the audio files of a folder, or built-in demo
// titles, with a current track. Nothing is played.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qtp_player {

class Playlist {
public:
    // The demo titles.
    static Playlist Demo();
    // The folder's audio files (by extension, without regard to case), in
    // name order, titled by their names without the extension. Nothing when
    // the folder cannot be read or holds no audio file; error says why.
    static std::optional<Playlist> FromFolder(const std::string& folder, std::string* error);

    std::size_t Count() const { return titles_.size(); }
    // 1-based.
    std::size_t Current() const { return current_ + 1; }
    const std::string& CurrentTitle() const { return titles_[current_]; }

    // Both stop at the ends of the list; they answer whether the track
    // changed.
    bool Next();
    bool Previous();

private:
    explicit Playlist(std::vector<std::string> titles) : titles_(std::move(titles)) {}

    std::vector<std::string> titles_;
    std::size_t current_ = 0;
};

} // namespace qtp_player
