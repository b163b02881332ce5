#include "extras/rtf_html.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gw::RtfToHtml;

// A paragraph as the converter writes it, around `body`.
std::string P(const std::string& body, const std::string& align = "") {
    // Each paragraph carries white-space:pre-wrap so tabs and runs of blanks stay as typed; an
    // alignment is appended inside the same style, e.g. "text-align:center;".
    return "<p style=\"white-space:pre-wrap;" + align + "\">" + body + "</p>";
}
std::string Span(const std::string& style, const std::string& text) {
    return "<span style=\"" + style + "\">" + text + "</span>";
}
const std::string kBold = "font-weight:bold;";

// Each case's name is printed on failure; in the first case the blank after \b0 ends the control
// word and the second blank is text, hence " end.".
TEST(RtfToHtml, KeepsParagraphsAndCharacterFormats) {
    const struct {
        const char* name;
        std::string rtf;
        std::string html;
    } cases[] = {
        {"paragraphs, bold; the blank after a word is its end, the next one text",
         "{\\rtf1\\ansi\\deff0 One \\b bold\\b0  end.\\par Two\\par}",
         P("One " + Span(kBold, "bold") + " end.") + P("Two")},
        {"a group's format ends with it", "{\\rtf1 {\\b bold} plain {\\i\\ul both}.}",
         P(Span(kBold, "bold") + " plain " +
           Span("font-style:italic;text-decoration:underline;", "both") + ".")},
        {"underline off, italic off", "{\\rtf1 \\ul u\\ulnone  \\i i\\i0  n\\ul0 }",
         P(Span("text-decoration:underline;", "u") + " " + Span("font-style:italic;", "i") + " n")},
        {"font sizes in half points; \\plain returns to the window's font",
         "{\\rtf1 \\fs32 big\\fs17 small\\plain  normal}",
         P(Span("font-size:16pt;", "big") + Span("font-size:8.5pt;", "small") + " normal")},
        {"an empty paragraph stays; text after the last \\par is one", "{\\rtf1 a\\par\\par b}",
         P("a") + P("") + P("b")},
        {"line breaks and tabs", "{\\rtf1 a\\line b\\tab c}", P("a<br />b\tc")},
        {"alignment until \\pard", "{\\rtf1\\qc Title\\par\\pard Text\\par\\qr r\\par\\qj j\\par}",
         P("Title", "text-align:center;") + P("Text") + P("r", "text-align:right;") +
             P("j", "text-align:justify;")},
        {"line ends in the code are no text; a backslash before one is \\par",
         "{\\rtf1 a\r\nb\\\nc}", P("ab") + P("c")},
        {"a group opening with a font or a word alike a hidden one is text",
         "{\\rtf1{\\f1 a}{\\infox b}{\\tcx c}}", P("abc")},
        {"bold on a group's last character closes its span before the next paragraph",
         "{\\rtf1 {\\b x\\par y}\\par}", P(Span(kBold, "x")) + P(Span(kBold, "y"))},
    };
    // Font sizes are half points, so \fs17 becomes 8.5pt; \plain drops all formats, ending the
    // span before " normal".
    for (const auto& c : cases)
        EXPECT_EQ(RtfToHtml(c.rtf), c.html) << c.name;
}

TEST(RtfToHtml, CharactersOfTheCodePageAndUnicode) {
    const struct {
        const char* name;
        std::string rtf;
        // Literals are split after a \x escape because a following hex letter such as e, b or a
        // would otherwise be read as part of the escape.
        std::string text; // UTF-8
    } cases[] = {
        {"\\'hh in code page 1252", "{\\rtf1 Gr\\'fc\\'dfe \\'80 \\'93q\\'94}",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"\\uN with its one fallback character skipped", "{\\rtf1 \\u252?ber}",
         "\xC3\xBC"
         "ber"},
        {"a fallback given as \\'hh", "{\\rtf1 \\u8364\\'80!}", "\xE2\x82\xAC!"},
        {"\\uc2 skips two, \\uc0 none", "{\\rtf1 \\uc2\\u8364EU \\uc0\\u8364 x}",
         "\xE2\x82\xAC \xE2\x82\xAC"
         "x"},
        {"negative values name the upper half", "{\\rtf1 \\u-1?}", "\xEF\xBF\xBF"},
        {"a surrogate pair is one character", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"half a pair is a replacement character", "{\\rtf1 \\u-10179?x \\u-8704?}",
         "\xEF\xBF\xBDx \xEF\xBF\xBD"},
        {"the fallback count ends with its group", "{\\rtf1 {\\uc3\\u252?}abc}",
         "\xC3\xBC"
         "abc"},
        {"raw bytes are the code page's",
         "{\\rtf1 Gr\xFC\xDF"
         "e}",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"escaped braces and backslash, HTML's own characters", "{\\rtf1 \\{a\\}\\\\ <b> & c}",
         "{a}\\ &lt;b&gt; &amp; c"},
        {"named symbols", "{\\rtf1 \\ldblquote a\\rdblquote\\~\\endash\\emdash\\bullet}",
         "\xE2\x80\x9C"
         "a\xE2\x80\x9D\xC2\xA0\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA2"},
        {"an optional hyphen shows nothing", "{\\rtf1 Ab\\-satz}", "Absatz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfToHtml(c.rtf), P(c.text)) << c.name;
}

// Every case must reduce to P("Text") alone, so the contents of tables, stylesheet, info, \*
// groups, field instructions, pictures, headers and footers are all dropped.
TEST(RtfToHtml, LeavesOutTablesAndDestinations) {
    const struct {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"font and colour tables", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Verdana;}}"
                                   "{\\colortbl;\\red255\\green0\\blue0;}\\f0 Text}"},
        {"style sheet and document information",
         "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title Help}{\\author X}}Text}"},
        {"destinations marked \\*, known or not",
         "{\\rtf1{\\*\\generator Writer 1.0;}{\\*\\unknownthing {nested} words}Text}"},
        {"a field shows its result, not its instruction",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Text}}}"},
        {"a picture, its binary part too", "{\\rtf1{\\pict\\pngblip 89504e47\\bin4 }{}\\}Text}"},
        {"headers and footers", "{\\rtf1{\\header Page}{\\footer 1}Text}"},
        {"a \\par inside a hidden group ends no paragraph", "{\\rtf1{\\info\\par}Text}"},
    };
    // In the picture case \bin4 takes the four bytes after its blank as raw data, so the braces
    // and backslash among them change no nesting before the } that closes the group.
    for (const auto& c : cases)
        EXPECT_EQ(RtfToHtml(c.rtf), P("Text")) << c.name;
}

// Conversion never fails: it stops at the broken point and returns what it has, with any open span
// closed.
TEST(RtfToHtml, MalformedInputEndsQuietly) {
    const struct {
        const char* name;
        std::string rtf;
        std::string html;
    } cases[] = {
        {"no closing brace", "{\\rtf1 {\\b open", P(Span(kBold, "open"))},
        {"a stray closing brace", "{\\rtf1 a}}b}", P("ab")},
        {"a backslash at the end", "{\\rtf1 a\\", P("a")},
        {"\\' at the end and with no hex digits", "{\\rtf1 a\\'g\\'", P("ag")},
        {"a word at the end, a huge parameter", "{\\rtf1 a\\fs99999999999999999999 b\\b",
         P("a" + Span("font-size:1638pt;", "b"))},
        {"a \\bin longer than the input", "{\\rtf1 a\\bin999 bcd", P("a")},
        {"a minus that is text", "{\\rtf1 \\b- x}", P(Span(kBold, "- x"))},
        {"empty", "", ""},
    };
    // A huge parameter is clamped rather than overflowed, "\b-" with no digit leaves the minus as
    // text, and empty input gives no paragraph at all.
    for (const auto& c : cases)
        EXPECT_EQ(RtfToHtml(c.rtf), c.html) << c.name;
}

// Only text beginning exactly with "{\rtf" counts; a leading blank, a wrapper or the shorter
// "{\rt" does not.
TEST(IsRtf, ByItsOpening) {
    EXPECT_TRUE(gw::IsRtf("{\\rtf1\\ansi text}"));
    EXPECT_TRUE(gw::IsRtf("{\\rtf"));
    EXPECT_FALSE(gw::IsRtf("<html><body>{\\rtf1}</body></html>"));
    EXPECT_FALSE(gw::IsRtf(" {\\rtf1}"));
    EXPECT_FALSE(gw::IsRtf("{\\rt"));
    EXPECT_FALSE(gw::IsRtf(""));
}

} // namespace
