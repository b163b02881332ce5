#pragma once
// Rich text (RTF) as HTML, so that the help window shows a help file written by
// a word processor formatted instead of as its code.
//
// What is kept: paragraphs (\par) and line breaks (\line), bold, italic,
// underline, font sizes (\fs), paragraph alignment, spaces and tabs as typed,
// characters given as \'hh (code page 1252, the installers' Windows one) or as
// \uN (their fallback characters skipped), and the usual typographic symbols.
// Font and colour tables, style sheets, document information, pictures,
// headers and footers and every destination marked \* are left out.
#include <string>
#include <string_view>

namespace gw {

// True when `text` is an RTF document: it begins with "{\rtf".
bool IsRtf(std::string_view text);

// The HTML of `rtf` (UTF-8): one <p> per paragraph, each run of text with a
// character format of its own in a <span>. Text without a format of its own
// takes the window's font. Never throws on malformed input: an unclosed group
// ends with the input, a stray "}" is ignored.
std::string RtfToHtml(std::string_view rtf);

} // namespace gw
