/*
 * Converts RTF into HTML paragraphs for a text widget in one pass over the bytes. Converter keeps
 * a stack of group states, pushed at "{" and popped at "}", and routes control words to Word. It
 * collects the text of the current paragraph in spans, one for each run of equal character format,
 * and EndParagraph wraps that text in a "p" element with the alignment in force. Text bytes are
 * read as code page 1252 and written as UTF-8, with &, < and > escaped. A group that starts with a
 * hidden destination, or any group that holds \*, adds no text and ends no paragraph.
 */
#include "extras/rtf_html.h"

#include "common/utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace gw {

namespace {

// Code page 1252 at 0x80 to 0x9F; the bytes from 0xA0 on are Latin-1. The
// five holes of the code page stand for themselves, as Windows maps them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char byte) {
    // 0x80 gives U+20AC; bytes 0xA0 to 0xFF are the same code points in Latin-1.
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return byte;
}

// Groups whose text is no part of what the document shows (a field's
// instruction is among them; its result, \fldrslt, shows).
constexpr std::string_view kHiddenDestinations =
    " fonttbl colortbl stylesheet info pict object header headerl headerr headerf footer footerl"
    " footerr footerf fldinst listtable listoverridetable rsidtbl xmlnstbl filetbl revtbl footnote"
    " annotation themedata colorschememapping latentstyles datastore generator pgdsctbl nonshppict"
    " shppict private template userprops docvar bkmkstart bkmkend xe tc txe ";

bool HiddenDestination(std::string_view word) {
    // Padding with spaces makes only whole words match: "foot" finds nothing, and "footer" does
    // not match "footerl".
    const std::string key = " " + std::string(word) + " ";
    return kHiddenDestinations.find(key) != std::string_view::npos;
}

enum class Align { Left, Centre, Right, Justify };

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // 0: the window's font size

    // StartRun compares formats to decide whether text can stay in the open span.
    bool operator==(const CharFormat&) const = default;
};

// What a group inherits from its parent and gets back when it ends.
struct GroupState {
    CharFormat format;
    Align align = Align::Left;
    bool hidden = false;
    int fallbackChars = 1; // \uc: characters after \uN that stand in for it
};

void AppendEscaped(std::string& out, char32_t c) {
    if (c == '&')
        out += "&amp;";
    else if (c == '<')
        out += "&lt;";
    else if (c == '>')
        out += "&gt;";
    else
        AppendUtf8(out, c);
}

// 24 half-points give "font-size:12pt;" and 21 give "font-size:10.5pt;"; a format with nothing set
// gives an empty style and no span.
std::string SpanStyle(const CharFormat& f) {
    std::string style;
    if (f.bold)
        style += "font-weight:bold;";
    if (f.italic)
        style += "font-style:italic;";
    if (f.underline)
        style += "text-decoration:underline;";
    if (f.halfPoints > 0) {
        char size[32];
        if (f.halfPoints % 2 == 0)
            std::snprintf(size, sizeof size, "font-size:%dpt;", f.halfPoints / 2);
        else
            std::snprintf(size, sizeof size, "font-size:%d.5pt;", f.halfPoints / 2);
        style += size;
    }
    return style;
}

class Converter {
public:
    explicit Converter(std::string_view in) : in_(in) {}

    std::string Run() {
        // The base group is never popped, so State() always has a group to return.
        groups_.push_back({});
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                // A new group starts as a copy of its parent; groupStart_ lets the next control
                // word be recognised as the group's destination.
                groups_.push_back(groups_.back());
                groupStart_ = true;
                continue;
            }
            const bool atGroupStart = groupStart_;
            groupStart_ = false;
            if (c == '}') {
                // The outermost group is the document's: a stray "}" keeps it.
                if (groups_.size() > 1)
                    groups_.pop_back();
                skipChars_ = 0;
            } else if (c == '\\') {
                Control(atGroupStart);
            } else if (c != '\r' && c != '\n') {
                Character(FromCp1252(static_cast<unsigned char>(c)));
            }
        }
        if (!paragraph_.empty())
            EndParagraph();
        return out_;
    }

private:
    GroupState& State() { return groups_.back(); }

    void Control(bool atGroupStart) {
        // A backslash at the end of the input is dropped.
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        long param = 0;
        // The position of a "-" is kept so that it can be put back when no digits follow.
        const std::size_t signAt = pos_;
        const bool negative = pos_ < in_.size() && in_[pos_] == '-';
        if (negative)
            ++pos_;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
            hasParam = true;
            // Beyond any value a word takes; saturated so it cannot overflow.
            if (param < 100000000)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (negative && !hasParam)
            pos_ = signAt; // a "-" that belongs to the text
        if (negative)
            param = -param;
        // One space after a control word only ends the word and is consumed.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        // Hiding is checked before Word, so that "{\fonttbl ..." hides the font names that follow.
        if (atGroupStart && HiddenDestination(word))
            State().hidden = true;
        Word(word, hasParam, static_cast<int>(param));
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void Symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // \\, \{ and \} stand for the literal characters.
            Character(static_cast<unsigned char>(c));
            break;
        case '~':
            Character(0x00A0);
            break;
        case '_':
            Character(0x2011);
            break;
        case '*':
            // A destination a reader may not know: none of them is text to show.
            State().hidden = true;
            break;
        case '\'':
            Hex();
            break;
        // A backslash before a line break acts as \par.
        case '\r':
        case '\n':
            Word("par", false, 0);
            break;
        default:
            break; // \- (optional hyphen), \: and others add nothing visible
        }
    }

    // \'hh takes up to two hex digits as a code page 1252 byte: \'e9 gives é and \'80 gives €;
    // with no digit nothing is added.
    void Hex() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size()) {
            const char h = in_[pos_];
            int d;
            if (h >= '0' && h <= '9')
                d = h - '0';
            else if (h >= 'a' && h <= 'f')
                d = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                d = h - 'A' + 10;
            else
                break;
            value = value * 16 + d;
            ++digits;
            ++pos_;
        }
        if (digits > 0)
            Character(FromCp1252(static_cast<unsigned char>(value)));
    }

    void Word(std::string_view w, bool hasParam, int param) {
        GroupState& s = State();
        // \b and \b1 turn bold on, \b0 turns it off; the same holds for italic and underline.
        const bool on = !hasParam || param != 0;
        if (w == "par" || w == "sect" || w == "page") {
            EndParagraph();
        } else if (w == "line") {
            Markup("<br />");
        } else if (w == "tab") {
            Character('\t');
        } else if (w == "b") {
            s.format.bold = on;
        } else if (w == "i") {
            s.format.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "ulth" ||
                   w == "ulw" || w == "ulwave") {
            s.format.underline = on;
        } else if (w == "ulnone") {
            s.format.underline = false;
        } else if (w == "fs") {
            // Word's largest size, 1638 points, is the most a document gets.
            s.format.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 0;
        } else if (w == "plain") {
            // \plain resets only the character format and \pard only the alignment.
            s.format = CharFormat{};
        } else if (w == "pard") {
            s.align = Align::Left;
        } else if (w == "ql") {
            s.align = Align::Left;
        } else if (w == "qc") {
            s.align = Align::Centre;
        } else if (w == "qr") {
            s.align = Align::Right;
        } else if (w == "qj") {
            s.align = Align::Justify;
        } else if (w == "uc") {
            s.fallbackChars = hasParam && param >= 0 ? param : 1;
        } else if (w == "u") {
            Unicode(param);
        } else if (w == "bin") {
            // Raw bytes (of a picture, say), never text.
            const std::size_t n = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
            // N is compared with the bytes left, so an N beyond the input stops at its end.
            pos_ = n < in_.size() - pos_ ? pos_ + n : in_.size();
        } else if (const char32_t symbol = NamedSymbol(w)) {
            Character(symbol);
        }
    }

    static char32_t NamedSymbol(std::string_view w) {
        struct Named {
            std::string_view word;
            char32_t code;
        };
        static constexpr Named kSymbols[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
            {"ltrmark", 0x200E}, {"rtlmark", 0x200F}};
        for (const Named& n : kSymbols)
            if (n.word == w)
                return n.code;
        return 0;
    }

    // \uN names a UTF-16 unit as a signed 16-bit number; the characters that
    // follow stand in for it in readers that do not know \u.
    void Unicode(int param) {
        const char32_t unit = static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A second high half in a row shows the first one as U+FFFD and waits with the new
            // one.
            if (highSurrogate_)
                Character(0xFFFD);
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const char32_t high = highSurrogate_;
            highSurrogate_ = 0;
            Character(high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
        } else {
            Character(unit);
        }
        skipChars_ = State().fallbackChars;
    }

    void Character(char32_t c) {
        // Skipping comes before the hidden check and the surrogate check, so the fallback of a
        // high half neither shows nor breaks the pair.
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        if (State().hidden)
            return;
        StartRun();
        if (highSurrogate_) {
            // A high half without its low half.
            highSurrogate_ = 0;
            AppendUtf8(paragraph_, 0xFFFD);
        }
        AppendEscaped(paragraph_, c);
    }

    void Markup(const char* html) {
        if (State().hidden)
            return;
        StartRun();
        paragraph_ += html;
    }

    // Text goes into a span of its format; a change of format ends the span.
    void StartRun() {
        const CharFormat& f = State().format;
        // Text in the same format as the run stays in the span that is open.
        if (runOpen_ && runFormat_ == f)
            return;
        EndRun();
        runFormat_ = f;
        runOpen_ = true;
        const std::string style = SpanStyle(f);
        // A run with an empty style is still open but has no tag; EndRun checks the style again so
        // that it writes no stray closing tag.
        if (!style.empty())
            paragraph_ += "<span style=\"" + style + "\">";
    }

    void EndRun() {
        if (runOpen_ && !SpanStyle(runFormat_).empty())
            paragraph_ += "</span>";
        runOpen_ = false;
    }

    void EndParagraph() {
        // A paragraph end inside a hidden group is ignored; the text gathered so far waits for the
        // next visible paragraph end.
        if (State().hidden)
            return;
        EndRun();
        // Spaces and tabs are the document's own: they show as typed.
        out_ += "<p style=\"white-space:pre-wrap;";
        // The alignment in force at the paragraph's end applies to the whole paragraph.
        switch (State().align) {
        case Align::Left:
            break;
        case Align::Centre:
            out_ += "text-align:center;";
            break;
        case Align::Right:
            out_ += "text-align:right;";
            break;
        case Align::Justify:
            out_ += "text-align:justify;";
            break;
        }
        // A \par with no text gives an empty paragraph, which shows as a blank line.
        out_ += "\">" + paragraph_ + "</p>";
        paragraph_.clear();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> groups_;
    bool groupStart_ = false;
    int skipChars_ = 0;
    // A high surrogate half waiting for its low half; 0 when none waits.
    char32_t highSurrogate_ = 0;
    std::string paragraph_;
    bool runOpen_ = false;
    CharFormat runFormat_;
    std::string out_;
};

} // namespace

bool IsRtf(std::string_view text) {
    // Only a "{\rtf" at the very start counts; leading spaces or a byte order mark make the text
    // count as something else.
    return text.substr(0, 5) == "{\\rtf";
}

std::string RtfToHtml(std::string_view rtf) {
    return Converter(rtf).Run();
}

} // namespace gw
