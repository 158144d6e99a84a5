// Text measurement and layout on one font file, one call a line:
//   e HEIGHT QUALITY POINTERS MAX COUNT TEXT
//       GetTextExtentExPointW; POINTERS: 1 passes the fit count, 2 the
//       partial extents (3 both); COUNT "-" is the text's length
//       -> RESULT ERROR FIT EXTENTS CX CY
//   d HEIGHT QUALITY FORMAT LEFT TOP RIGHT BOTTOM COUNT TEXT
//       DrawTextW (FORMAT in hex) into a memory DC
//       -> RESULT ERROR LEFT TOP RIGHT BOTTOM
// TEXT is hex units ("-" empty). ERROR is the last error after a failure
// ("-" after a success); FIT "-" when not asked for; EXTENTS are the
// partial extents of the characters that fit, joined by ',' ("-" when none
// were asked for or none fit).
//   qtp-text_probe FONT_FILE
// adds the file for this process alone (AddFontResourceExW, FR_PRIVATE) and
// measures with its face, "DejaVu Sans", at the lines' heights.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

constexpr DWORD kUntouched = 0xE0001234;
const WCHAR kFace[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};

HDC dc;

// The face at a height and quality, selected into the DC; made once.
bool Select(const std::string& height, const std::string& quality) {
    static std::map<std::pair<long, long>, HFONT> fonts;
    const std::pair<long, long> key{std::strtol(height.c_str(), nullptr, 10),
                                    std::strtol(quality.c_str(), nullptr, 10)};
    HFONT& font = fonts[key];
    if (!font) {
        LOGFONTW log{};
        log.lfHeight = key.first;
        log.lfWeight = FW_NORMAL;
        log.lfCharSet = DEFAULT_CHARSET;
        log.lfQuality = static_cast<BYTE>(key.second);
        for (std::size_t i = 0; kFace[i]; ++i) log.lfFaceName[i] = kFace[i];
        font = CreateFontIndirectW(&log);
    }
    return font && SelectObject(dc, font);
}

std::string Error(bool failed) { return failed ? Hex(GetLastError(), 8) : "-"; }

std::string Extent(const std::vector<std::string>& f) {
    if (f.size() != 7 || !Select(f[1], f[2])) return "bad-input";
    const int pointers = std::atoi(f[3].c_str());
    const int maxExtent = std::atoi(f[4].c_str());
    std::vector<WCHAR> text = UnitsFromHex(f[6]);
    const int count = f[5] == "-" ? static_cast<int>(text.size()) : std::atoi(f[5].c_str());
    if (count > static_cast<int>(text.size())) return "bad-input";
    text.push_back(0);
    std::vector<INT> extents(text.size() + 1, -7);
    INT fit = -7;
    SIZE size{-7, -7};
    SetLastError(kUntouched);
    const BOOL result = GetTextExtentExPointW(dc, text.data(), count, maxExtent, (pointers & 1) ? &fit : nullptr,
                                              (pointers & 2) ? extents.data() : nullptr, &size);
    std::string answer = Decimal(result) + " " + Error(!result) + " " + ((pointers & 1) ? Decimal(fit) : "-") + " ";
    // The extents are defined for the characters that fit (all of them
    // when the fit count is not asked for).
    const int valid = !result || !(pointers & 2) ? 0 : (pointers & 1) ? fit : count;
    std::string joined;
    for (int i = 0; i < valid && i < count; ++i) joined += (joined.empty() ? "" : ",") + Decimal(extents[i]);
    answer += (joined.empty() ? "-" : joined) + " ";
    return answer + (result ? Decimal(size.cx) + " " + Decimal(size.cy) : "- -");
}

std::string Draw(const std::vector<std::string>& f) {
    if (f.size() != 10 || !Select(f[1], f[2])) return "bad-input";
    const UINT format = static_cast<UINT>(std::strtoul(f[3].c_str(), nullptr, 16));
    RECT rect{std::atoi(f[4].c_str()), std::atoi(f[5].c_str()), std::atoi(f[6].c_str()), std::atoi(f[7].c_str())};
    std::vector<WCHAR> text = UnitsFromHex(f[9]);
    const int count = f[8] == "-" ? static_cast<int>(text.size()) : std::atoi(f[8].c_str());
    if (count > static_cast<int>(text.size())) return "bad-input";
    text.push_back(0);
    SetLastError(kUntouched);
    const int result = DrawTextW(dc, text.data(), count, &rect, format);
    return Decimal(result) + " " + Error(result == 0) + " " + Decimal(rect.left) + " " + Decimal(rect.top) + " " +
           Decimal(rect.right) + " " + Decimal(rect.bottom);
}

std::string Answer(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "e") return Extent(f);
    if (f[0] == "d") return Draw(f);
    return "bad-input";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT_FILE\n", argv[0]);
        return 2;
    }
    std::vector<WCHAR> file;
    for (const char* p = argv[1]; *p; ++p) file.push_back(static_cast<unsigned char>(*p));
    file.push_back(0);
    if (AddFontResourceExW(file.data(), FR_PRIVATE, nullptr) < 1) {
        std::fprintf(stderr, "%s: AddFontResourceExW refused %s\n", argv[0], argv[1]);
        return 1;
    }
    dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 64);
    SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);
    if (!Select("-13", "0")) {
        std::fprintf(stderr, "%s: no font\n", argv[0]);
        return 1;
    }
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    if (HexFromUnits(face, 12) != HexFromUnits(kFace, 12)) {
        std::fprintf(stderr, "%s: the face is not the file's\n", argv[0]);
        return 1;
    }
    return AnswerEachLine(Answer);
}
