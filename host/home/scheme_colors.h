// The host's own colours, by name, from a colour-scheme file
// (<colorscheme><scheme><color name="..." value="#RRGGBB"/>...) or a
// home-screen file (<home><scheme>...).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace home {

class SchemeColors {
public:
    // An unreadable file leaves no colours and answers false with `error`.
    bool Load(const std::string& path, std::string* error);
    // Names match without regard to case; an unknown name gives `fallback`.
    COLORREF Get(const std::string& name, COLORREF fallback) const;
    bool Has(const std::string& name) const;
    // The <color> items of the last file loaded whose value is not #RRGGBB,
    // for warnings: <color name="..." value="...">.
    const std::vector<std::string>& badValues() const { return badValues_; }
    // Every colour, by its name in capitals.
    const std::map<std::string, COLORREF>& all() const { return colours_; }
    // The last file loaded was a home-screen file.
    bool isHomeFile() const { return homeFile_; }

private:
    std::map<std::string, COLORREF> colours_;
    std::vector<std::string> badValues_;
    bool homeFile_ = false;
};

} // namespace home
