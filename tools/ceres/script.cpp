#include "script.h"

#include "utf/conversion.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ceres {

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ScriptError(where + ": " + what); }

// Headers included within headers: deeper than this is a loop.
constexpr int kMaxIncludeDepth = 16;

// The bytes of a regular file (never a device or a pipe, which could be
// endless); false when there is none at path.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

enum class Tok { Word, Number, String, Punct, End };

struct Token {
    Tok kind;
    std::string text;
    int line;
};

class Lexer {
public:
    Lexer(std::string src, std::string name, int depth = 0)
        : src_(std::move(src)), name_(std::move(name)), depth_(depth) {}

    std::vector<Token> Run(std::map<std::string, long>& defines) {
        std::vector<Token> out;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                atLineStart_ = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
                continue;
            }
            if (c == '/' && Peek(1) == '/') {
                SkipLine();
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                SkipBlockComment();
                continue;
            }
            if (c == '#' && atLineStart_) {
                Directive(defines);
                continue;
            }
            atLineStart_ = false;
            if (c == '"') {
                out.push_back({Tok::String, ReadString(), line_});
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c))) {
                out.push_back({Tok::Number, ReadWord(), line_});
                continue;
            }
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                out.push_back({Tok::Word, ReadWord(), line_});
                continue;
            }
            out.push_back({Tok::Punct, std::string(1, c), line_});
            ++pos_;
        }
        out.push_back({Tok::End, "", line_});
        return out;
    }

    std::string Where(int line) const { return name_ + ":" + std::to_string(line); }

private:
    char Peek(std::size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    void SkipLine() {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
    }

    void SkipBlockComment() {
        pos_ += 2;
        while (pos_ < src_.size() && !(src_[pos_] == '*' && Peek(1) == '/')) {
            if (src_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ >= src_.size()) Fail(Where(line_), "unterminated comment");
        pos_ += 2;
    }

    void Directive(std::map<std::string, long>& defines) {
        std::size_t end = src_.find('\n', pos_);
        std::string text = src_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? src_.size() : end;
        std::istringstream in(text.substr(1));
        std::string word, name, value;
        in >> word;
        if (word == "define") {
            in >> name >> value;
            if (name.empty() || value.empty()) Fail(Where(line_), "#define needs a name and a value");
            char* rest = nullptr;
            long v = std::strtol(value.c_str(), &rest, 0);
            if (*rest) Fail(Where(line_), "#define value must be a number: " + value);
            defines[name] = v;
        }
        if (word == "include") {
            // Only the #defines of a quoted include matter (the ids header).
            std::string rest;
            std::getline(in, rest);
            std::size_t a = rest.find('"'), b = rest.rfind('"');
            if (a == std::string::npos || b == a) return;
            std::filesystem::path p = std::filesystem::path(name_).parent_path() / rest.substr(a + 1, b - a - 1);
            if (depth_ == kMaxIncludeDepth) Fail(Where(line_), "headers included too deeply (a loop?)");
            std::string src;
            if (!ReadFile(p, src)) Fail(Where(line_), "cannot read " + p.string());
            Lexer sub(src, p.string(), depth_ + 1);
            sub.Run(defines);
        }
        // #pragma lines are for the Windows resource compiler.
    }

    std::string ReadWord() {
        std::size_t start = pos_;
        while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_'))
            ++pos_;
        return src_.substr(start, pos_ - start);
    }

    std::string ReadString() {
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= src_.size() || src_[pos_] == '\n') Fail(Where(line_), "unterminated string");
            char c = src_[pos_++];
            if (c == '"') {
                if (Peek(0) == '"') {
                    out.push_back('"');
                    ++pos_;
                    continue;
                }
                return out;
            }
            if (c == '\\') {
                char e = src_[pos_++];
                switch (e) {
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case '\\': out.push_back('\\'); break;
                case '"': out.push_back('"'); break;
                default: Fail(Where(line_), std::string("unknown escape \\") + e);
                }
                continue;
            }
            out.push_back(c);
        }
    }

    std::string src_;
    std::string name_;
    int depth_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool atLineStart_ = true;
};

std::u16string Utf8ToUtf16(const std::string& s, const std::string& where) {
    std::u16string out;
    std::string_view rest(s);
    while (!rest.empty()) {
        ce::Utf8Step step = ce::DecodeUtf8(rest);
        if (!step.valid) Fail(where, "text is not UTF-8");
        char16_t units[2];
        out.append(units, ce::EncodeUtf16(step.codePoint, units));
        rest.remove_prefix(step.bytes);
    }
    return out;
}

class Parser {
public:
    Parser(std::vector<Token> toks, const Lexer& lex, std::map<std::string, long> defines, std::filesystem::path dir)
        : toks_(std::move(toks)), lex_(lex), defines_(std::move(defines)), dir_(std::move(dir)) {}

    Script Run() {
        Script s;
        while (Cur().kind != Tok::End) {
            if (Cur().kind == Tok::Word && Cur().text == "STRINGTABLE") {
                ++i_;
                StringTable(s);
            } else if (Cur().kind == Tok::Word && Cur().text == "LANGUAGE") {
                // LANGUAGE primary, sublanguage: the Linux build has one language.
                ++i_;
                Id();
                Expect(",");
                Id();
            } else {
                unsigned id = Id();
                if (Cur().kind != Tok::Word) Fail(lex_.Where(Cur().line), "resource type expected");
                std::string type = toks_[i_++].text;
                if (type != "BITMAP") Fail(lex_.Where(Cur().line), "unsupported resource type " + type);
                SkipOptions();
                if (Cur().kind != Tok::String) Fail(lex_.Where(Cur().line), "bitmap file name expected");
                Bitmap(s, id, toks_[i_++]);
            }
        }
        return s;
    }

private:
    const Token& Cur() const { return toks_[i_]; }

    void Expect(const char* p) {
        if (Cur().kind != Tok::Punct || Cur().text != p)
            Fail(lex_.Where(Cur().line), std::string("'") + p + "' expected");
        ++i_;
    }

    unsigned Id() {
        const Token& t = Cur();
        ++i_;
        if (t.kind == Tok::Number) return static_cast<unsigned>(std::strtoul(t.text.c_str(), nullptr, 0));
        if (t.kind == Tok::Word) {
            auto it = defines_.find(t.text);
            if (it != defines_.end()) return static_cast<unsigned>(it->second);
        }
        Fail(lex_.Where(t.line), "resource id expected, found '" + t.text + "'");
    }

    bool IsBegin() const {
        return (Cur().kind == Tok::Punct && Cur().text == "{") || (Cur().kind == Tok::Word && Cur().text == "BEGIN");
    }
    bool IsEnd() const {
        return (Cur().kind == Tok::Punct && Cur().text == "}") || (Cur().kind == Tok::Word && Cur().text == "END");
    }

    // Memory options such as DISCARDABLE or MOVEABLE PURE mean nothing here.
    void SkipOptions() {
        while (Cur().kind == Tok::Word && !IsBegin() && Cur().text != "BEGIN") {
            if (defines_.count(Cur().text)) break;
            ++i_;
        }
    }

    void StringTable(Script& s) {
        SkipOptions();
        if (!IsBegin()) Fail(lex_.Where(Cur().line), "BEGIN expected");
        ++i_;
        while (!IsEnd()) {
            if (Cur().kind == Tok::End) Fail(lex_.Where(Cur().line), "END expected");
            unsigned id = Id();
            if (Cur().kind == Tok::Punct && Cur().text == ",") ++i_;
            if (Cur().kind != Tok::String) Fail(lex_.Where(Cur().line), "string expected");
            const Token& t = toks_[i_++];
            if (id > 0xFFFF) Fail(lex_.Where(t.line), "string id out of range");
            if (!s.strings.emplace(id, Utf8ToUtf16(t.text, lex_.Where(t.line))).second)
                Fail(lex_.Where(t.line), "string id " + std::to_string(id) + " given twice");
        }
        ++i_;
    }

    void Bitmap(Script& s, unsigned id, const Token& file) {
        std::filesystem::path p = dir_ / file.text;
        std::string contents;
        if (!ReadFile(p, contents)) Fail(lex_.Where(file.line), "cannot read " + p.string());
        std::vector<unsigned char> bytes(contents.begin(), contents.end());
        constexpr std::size_t kFileHeader = 14;
        if (bytes.size() < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M')
            Fail(lex_.Where(file.line), p.string() + " is not a BMP file");
        bytes.erase(bytes.begin(), bytes.begin() + kFileHeader);
        if (!s.bitmaps.emplace(id, std::move(bytes)).second)
            Fail(lex_.Where(file.line), "bitmap id " + std::to_string(id) + " given twice");
    }

    std::vector<Token> toks_;
    const Lexer& lex_;
    std::map<std::string, long> defines_;
    std::filesystem::path dir_;
    std::size_t i_ = 0;
};

} // namespace

Script ReadScript(const std::string& text, const std::string& name) {
    Lexer lex(text, name);
    std::map<std::string, long> defines;
    std::vector<Token> toks = lex.Run(defines);
    Parser parser(std::move(toks), lex, defines, std::filesystem::path(name).parent_path());
    return parser.Run();
}

Script ReadScriptFile(const std::string& path) {
    std::string text;
    if (!ReadFile(path, text)) Fail(path, "cannot read the script");
    return ReadScript(text, path);
}

void Emit(const Script& s, std::ostream& out) {
    out << "// Generated by ceres from the module's resource script. Do not edit.\n"
           "#include <ceplatform/resource_image.h>\n\nnamespace {\n\n";
    std::map<unsigned, std::vector<char16_t>> blocks;
    for (const auto& [id, text] : s.strings) blocks[id / 16 + 1];
    for (auto& [block, data] : blocks) {
        for (unsigned id = (block - 1) * 16; id < block * 16; ++id) {
            auto it = s.strings.find(id);
            const std::u16string empty;
            const std::u16string& text = it == s.strings.end() ? empty : it->second;
            data.push_back(static_cast<char16_t>(text.size()));
            data.insert(data.end(), text.begin(), text.end());
        }
        out << "const char16_t stringBlock" << block << "[] = {";
        for (std::size_t i = 0; i < data.size(); ++i)
            out << (i % 12 ? " " : "\n    ") << "0x" << std::hex << unsigned(data[i]) << std::dec << ",";
        out << "\n};\n\n";
    }
    for (const auto& [id, bytes] : s.bitmaps) {
        out << "const std::uint8_t bitmap" << id << "[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 16 ? " " : "\n    ") << unsigned(bytes[i]) << ",";
        out << "\n};\n\n";
    }
    out << "const CeStringBlock stringBlocks[] = {\n";
    for (const auto& [block, data] : blocks)
        out << "    {" << block << ", stringBlock" << block << ", " << data.size() << "},\n";
    if (blocks.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\n\nconst CeBitmapResource bitmaps[] = {\n";
    for (const auto& [id, bytes] : s.bitmaps)
        out << "    {" << id << ", bitmap" << id << ", " << bytes.size() << "},\n";
    if (s.bitmaps.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\n\n} // namespace\n\n"
           "extern \"C\" __attribute__((visibility(\"default\"))) const CeResourceImage CeModuleResources = {\n"
        << "    kCeResourceMagic, " << blocks.size() << ", stringBlocks, " << s.bitmaps.size() << ", bitmaps,\n};\n";
}

} // namespace ceres
