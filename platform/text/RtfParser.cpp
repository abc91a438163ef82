#include "platform/text/RtfParser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <string_view>

namespace rb {
namespace {

// cp1252 equals Latin-1 from 0xA0 on; only 0x80..0x9F differs. Its five unassigned bytes
// become U+FFFD rather than C1 controls, which nothing can display.
// clang-format off
constexpr std::array<char16_t, 32> kCp1252From80 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 0x98
};

// Mac Roman 0x80..0xFF, with the euro sign at 0xDB as in Mac OS 8.5 and later.
constexpr std::array<char16_t, 128> kMacRomanFrom80 = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

// Destinations whose content is never shown. Anything starred (\*) is dropped as well.
constexpr std::array<std::string_view, 35> kSkippedDestinations = {
    "author", "buptim", "colorschememapping", "comment", "creatim", "datastore", "doccomm",
    "fldinst", "filetbl", "footer", "footerf", "footerl", "footerr", "footnote", "header",
    "headerf", "headerl", "headerr", "info", "keywords", "latentstyles", "listtable",
    "listoverridetable", "object", "operator", "pict", "printim", "revtbl", "revtim", "rsidtbl",
    "stylesheet", "subject", "themedata", "title", "xe",
};

constexpr std::array<std::string_view, 17> kUnderlineOn = {
    "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
    "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave",
};
// clang-format on

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr int kMaxDepth = 1000;              // deeper groups are dropped, not followed
constexpr long long kMaxParam = 1000000000;  // parameters are clamped to +-this, so no overflow
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;  // 1638 pt, the largest size word processors write
constexpr int kNoFont = INT_MIN;      // unreachable by a clamped parameter

enum class Dest { Text, FontTable, ColorTable, Skip };

// What a group saves and restores; deliberately small so that pushing it is cheap.
struct State {
    Dest dest = Dest::Text;
    int font = kNoFont;  // kNoFont: the document's \deff
    int halfPoints = kDefaultHalfPoints;
    bool bold = false, italic = false, underline = false;
    int color = -1;  // index into the colour table; -1: automatic
    int uc = 1;      // fallback characters that follow each \u
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Compares all but the text, which would make merging quadratic.
bool SameStyle(const StyleRun& a, const StyleRun& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.color == b.color;
}

class Parser {
  public:
    explicit Parser(const QByteArray& rtf) : p_(rtf.constData()), end_(p_ + rtf.size()) {}

    std::vector<StyleRun> Parse() {
        while (p_ < end_) {
            const char c = *p_++;
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                if (!CloseGroup()) break;  // the document's own group ended; ignore the rest
            } else if (c == '\\') {
                Control();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                // Line breaks in the file are not text; \par is.
            } else {
                Byte(static_cast<unsigned char>(c));
            }
        }
        Flush();
        return std::move(runs_);
    }

  private:
    void OpenGroup() {
        Flush();
        skip_ = 0;  // \u fallbacks never reach past a brace
        if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(state_);
    }

    // False when the outermost group closes.
    bool CloseGroup() {
        Flush();
        skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return true;
        }
        if (state_.dest == Dest::FontTable) CommitFont();  // the last entry may lack its ";"
        if (stack_.empty()) return false;
        state_ = stack_.back();
        stack_.pop_back();
        return !stack_.empty();
    }

    bool Ignoring() const { return overflow_ > 0 || state_.dest == Dest::Skip; }

    // After a backslash.
    void Control() {
        if (p_ == end_) return;
        if (IsLetter(*p_)) {
            Word();
            return;
        }
        const char c = *p_++;
        if (c == '\'') {
            Hex();
            return;
        }
        if (skip_ > 0) {  // a control symbol counts as one fallback character
            --skip_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Char(static_cast<char16_t>(c));
                break;
            case '~':
                Char(u'\u00A0');  // non-breaking space
                break;
            case '-':
                Char(u'\u00AD');  // optional hyphen
                break;
            case '_':
                Char(u'\u2011');  // non-breaking hyphen
                break;
            case '*':
                if (!Ignoring()) state_.dest = Dest::Skip;  // a destination we don't know
                break;
            case '\r':
            case '\n':
                Char(u'\n');  // a backslash before a line break is \par
                break;
            default:
                break;  // index and formula symbols have no text
        }
    }

    // \'hh: one byte in the document's code page. A cut-off escape is dropped.
    void Hex() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && p_ < end_ && HexValue(*p_) >= 0) {
            value = value * 16 + HexValue(*p_++);
            ++digits;
        }
        if (digits == 2) {
            Byte(static_cast<unsigned char>(value));
        } else if (skip_ > 0) {
            --skip_;
        }
    }

    void Word() {
        const char* start = p_;
        while (p_ < end_ && IsLetter(*p_)) ++p_;
        const std::string_view name(start, static_cast<std::size_t>(p_ - start));

        bool hasParam = false;
        int param = 0;
        const bool negative = p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1]);
        if (negative) ++p_;
        if (p_ < end_ && IsDigit(*p_)) {
            long long value = 0;
            while (p_ < end_ && IsDigit(*p_)) {
                value = std::min(value * 10 + (*p_++ - '0'), kMaxParam);
            }
            hasParam = true;
            param = static_cast<int>(negative ? -value : value);
        }
        if (p_ < end_ && *p_ == ' ') ++p_;  // the delimiting blank belongs to the word

        Flush();
        if (name == "bin") {  // raw bytes follow, which may contain braces: step over them
            const std::ptrdiff_t count = hasParam && param > 0 ? param : 0;
            p_ += std::min(count, end_ - p_);
            if (skip_ > 0) --skip_;
            return;
        }
        if (Ignoring()) return;
        if (skip_ > 0) {  // a control word counts as one fallback character
            --skip_;
            return;
        }
        Apply(name, hasParam, param);
    }

    void Apply(std::string_view name, bool hasParam, int param) {
        const bool on = !hasParam || param != 0;
        State& s = state_;
        if (name == "fonttbl") {
            s.dest = Dest::FontTable;
            fontNumber_ = kNoFont;
            fontName_.clear();
        } else if (name == "colortbl") {
            s.dest = Dest::ColorTable;
            colors_.clear();
            ResetRgb();
        } else if (Contains(kSkippedDestinations, name)) {
            s.dest = Dest::Skip;
        } else if (name == "f") {
            (s.dest == Dest::FontTable ? fontNumber_ : s.font) = hasParam ? param : 0;
        } else if (name == "red" || name == "green" || name == "blue") {
            const int i = name == "red" ? 0 : name == "green" ? 1 : 2;
            rgb_[i] = std::clamp(param, 0, 255);
            rgbSet_ = true;
        } else if (name == "ansi" || name == "pc" || name == "pca") {
            macRoman_ = false;  // the DOS code pages are read as cp1252
        } else if (name == "mac") {
            macRoman_ = true;
        } else if (name == "ansicpg") {
            macRoman_ = param == 10000;  // anything but Mac Roman is read as cp1252
        } else if (name == "deff") {
            defaultFont_ = param;
        } else if (name == "plain") {
            const Dest dest = s.dest;
            const int uc = s.uc;
            s = State{};
            s.dest = dest;
            s.uc = uc;
        } else if (name == "b") {
            s.bold = on;
        } else if (name == "i") {
            s.italic = on;
        } else if (Contains(kUnderlineOn, name)) {
            s.underline = on;
        } else if (name == "ulnone") {
            s.underline = false;
        } else if (name == "fs") {
            s.halfPoints =
                hasParam && param > 0 ? std::min(param, kMaxHalfPoints) : kDefaultHalfPoints;
        } else if (name == "cf") {
            s.color = hasParam ? param : 0;
        } else if (name == "uc") {
            s.uc = std::clamp(hasParam ? param : 1, 0, 255);
        } else if (name == "u") {
            if (!hasParam) return;
            const int code = param < 0 ? param + 65536 : param;
            Char(code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD');
            skip_ = s.uc;
        } else if (name == "par" || name == "line" || name == "sect" || name == "page" ||
                   name == "row") {
            Char(u'\n');
        } else if (name == "tab" || name == "cell") {
            Char(u'\t');
        } else if (name == "emdash") {
            Char(u'\u2014');
        } else if (name == "endash") {
            Char(u'\u2013');
        } else if (name == "bullet") {
            Char(u'\u2022');
        } else if (name == "lquote") {
            Char(u'\u2018');
        } else if (name == "rquote") {
            Char(u'\u2019');
        } else if (name == "ldblquote") {
            Char(u'\u201C');
        } else if (name == "rdblquote") {
            Char(u'\u201D');
        }
        // Everything else (\pard, \rtf, paragraph and page formatting, ...) has no effect on runs.
    }

    void Byte(unsigned char b) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        char16_t c = b;
        if (b >= 0x80 && macRoman_) {
            c = kMacRomanFrom80[b - 0x80];
        } else if (b >= 0x80 && b < 0xA0) {
            c = kCp1252From80[b - 0x80];
        }
        Char(c);
    }

    void Char(char16_t c) {
        if (overflow_ > 0) return;
        switch (state_.dest) {
            case Dest::Text:
                // C0 controls other than tab and line break are not text (NUL included).
                if (c >= 0x20 || c == u'\t' || c == u'\n') pending_.append(QChar(c));
                break;
            case Dest::FontTable:
                if (c == u';') {
                    CommitFont();
                } else if (c >= 0x20) {
                    fontName_.append(QChar(c));
                }
                break;
            case Dest::ColorTable:
                if (c == u';') {
                    colors_.push_back(rgbSet_ ? QColor(rgb_[0], rgb_[1], rgb_[2]) : QColor());
                    ResetRgb();
                }
                break;
            case Dest::Skip:
                break;
        }
    }

    void CommitFont() {
        if (fontNumber_ != kNoFont) fonts_[fontNumber_] = fontName_.trimmed();
        fontNumber_ = kNoFont;
        fontName_.clear();
    }

    void ResetRgb() {
        rgb_ = {0, 0, 0};
        rgbSet_ = false;
    }

    // Moves the pending text into a run with the current style. Called before anything that
    // can change the style, so that pending text always has one style.
    void Flush() {
        if (pending_.isEmpty()) return;
        StyleRun run;
        const auto font = fonts_.find(state_.font == kNoFont ? defaultFont_ : state_.font);
        if (font != fonts_.end()) run.font = font->second;
        run.size = state_.halfPoints / 2.0;
        run.bold = state_.bold;
        run.italic = state_.italic;
        run.underline = state_.underline;
        if (state_.color >= 0 && static_cast<std::size_t>(state_.color) < colors_.size()) {
            run.color = colors_[static_cast<std::size_t>(state_.color)];
        }
        if (!runs_.empty() && SameStyle(runs_.back(), run)) {
            runs_.back().text += pending_;
        } else {
            run.text = pending_;
            runs_.push_back(std::move(run));
        }
        pending_.clear();
    }

    const char* p_;
    const char* const end_;

    State state_;
    std::vector<State> stack_;
    std::ptrdiff_t overflow_ = 0;  // groups opened past kMaxDepth; their content is dropped
    int skip_ = 0;                 // \u fallback characters still to drop
    bool macRoman_ = false;

    int defaultFont_ = kNoFont;
    std::map<int, QString> fonts_;
    int fontNumber_ = kNoFont;  // the font table entry being read
    QString fontName_;

    std::vector<QColor> colors_;
    std::array<int, 3> rgb_ = {0, 0, 0};
    bool rgbSet_ = false;

    QString pending_;
    std::vector<StyleRun> runs_;
};

}  // namespace

std::vector<StyleRun> ParseRtf(const QByteArray& rtf) {
    if (!rtf.startsWith("{\\rtf")) return {};
    return Parser(rtf).Parse();
}

}  // namespace rb
