// The shell names that launch the player: :QTPLAYER and :QTPLAYER3, mapped
// in the registry to this program and the options it is to run with.
#pragma once

#include <string>
#include <vector>

namespace qtp_player {

bool RegisterShellNames(const std::string& program, const std::vector<std::string>& arguments, std::string* error);
// Removing a mapping that is not there is not an error.
bool UnregisterShellNames(std::string* error);

} // namespace qtp_player
