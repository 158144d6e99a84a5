// AddFontResourceExW and RemoveFontResourceExW: font files a process adds
// for its own use. Their faces are found by family name before fontconfig's.
#include "gdi/fonts.h"

#include "utf/conversion.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ce::gdi {

namespace {

struct AddedFace {
    FaceFile face;
    std::string family; // lower case
    int weight = FW_NORMAL;
    bool italic = false;
};

// Path and flags together name an entry: one file added under two sets of flags makes two entries,
// each with its own count of uses and its own faces.
struct AddedFile {
    std::string path;
    DWORD flags = 0;
    int uses = 0; // AddFontResourceExW calls not yet undone
    std::vector<AddedFace> faces;
};

// Allocated at first use and never deleted, so the list outlives the destructors that run at
// process exit.
std::vector<AddedFile>& Files() {
    static auto* files = new std::vector<AddedFile>;
    return *files;
}

// Goes up whenever an entry is added to or erased from Files(). FindFont compares it with the
// value it saw last to know when its cached answers are stale.
unsigned generation = 0;

constexpr DWORD kKnownFlags = FR_PRIVATE | FR_NOT_ENUM;

// The faces of a font file as FreeType reads them; none when it is not one.
std::vector<AddedFace> ReadFaces(const std::string& path) {
    std::vector<AddedFace> faces;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return faces;
    // A first guess that lets index 0 be opened; the face then tells the real number, so a
    // collection of three is read at 0, 1 and 2.
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face)) break;
        count = face->num_faces;
        if (face->family_name && (face->face_flags & FT_FACE_FLAG_SCALABLE)) {
            AddedFace added;
            added.face = {path, static_cast<int>(index), FromUtf8(face->family_name)};
            added.family = face->family_name;
            std::transform(added.family.begin(), added.family.end(), added.family.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            // Version 0xFFFF marks a missing OS/2 table. Without a usable weight there, the style
            // flag decides between bold and normal.
            added.weight = os2 && os2->version != 0xFFFF && os2->usWeightClass
                               ? os2->usWeightClass
                               : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL);
            added.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            faces.push_back(std::move(added));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return faces;
}

std::string PathOf(LPCWSTR name) { return ToUtf8(std::u16string_view(name, Utf16Length(name))); }

// The answer points into the vector, so it holds only until an entry is added or erased.
AddedFile* Find(const std::string& path, DWORD flags) {
    for (AddedFile& f : Files())
        if (f.path == path && f.flags == flags) return &f;
    return nullptr;
}

} // namespace

std::optional<FaceFile> FindAddedFace(const std::string& family, int weight, bool italic) {
    const AddedFace* best = nullptr;
    // A wrong slant outweighs a difference in weight: asked for italic 400, an upright 400 scores
    // 10000 and an italic 900 scores 500, so the italic is taken. On equal scores the face added
    // first stays.
    auto distance = [&](const AddedFace& f) { return (f.italic != italic) * 10000 + std::abs(f.weight - weight); };
    for (const AddedFile& file : Files())
        for (const AddedFace& f : file.faces)
            if (f.family == family && (!best || distance(f) < distance(*best))) best = &f;
    if (!best) return std::nullopt;
    return best->face;
}

unsigned AddedFacesGeneration() { return generation; }

} // namespace ce::gdi

using namespace ce::gdi;

int WINAPI AddFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved) {
    if (!name || !*name || reserved || (flags & ~kKnownFlags)) return 0;
    auto lock = Guard();
    const std::string path = PathOf(name);
    // Adding the same file again only counts the use; the faces are not read again and cached
    // matches stay valid.
    if (AddedFile* added = Find(path, flags)) {
        ++added->uses;
        return static_cast<int>(added->faces.size());
    }
    std::vector<AddedFace> faces = ReadFaces(path);
    if (faces.empty()) return 0;
    Files().push_back({path, flags, 1, std::move(faces)});
    ++generation;
    return static_cast<int>(Files().back().faces.size());
}

BOOL WINAPI RemoveFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved) {
    if (!name || reserved) return FALSE;
    auto lock = Guard();
    AddedFile* added = Find(PathOf(name), flags);
    if (!added) return FALSE;
    // A file added twice needs two removals before its faces go.
    if (--added->uses == 0) {
        Files().erase(Files().begin() + (added - Files().data()));
        ++generation;
    }
    return TRUE;
}
