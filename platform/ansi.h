#pragma once
// The ANSI code page (Windows-1252) at the file boundary: files hold single bytes,
// the program holds UTF-8. Lines are written with CR LF; a line ends at CR, LF or CR LF.
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Well-formed UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Every byte decodes (the five unassigned bytes map to their C1 control characters).
std::string ansiToUtf8(std::string_view bytes);
// Raises fp::EncodingError naming the first character that Windows-1252 cannot hold
// (or malformed UTF-8).
std::string utf8ToAnsi(std::string_view text);
// True when utf8ToAnsi would succeed.
bool fitsAnsi(std::string_view text);

// Splits at CR, LF or CR LF; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// Whole-file helpers; raise fp::FileError (or fp::EncodingError when writing).
std::string readFileBytes(const std::string& path);
// Reads an ANSI text file as UTF-8 lines.
std::vector<std::string> readAnsiLines(const std::string& path);
// Writes UTF-8 lines as ANSI, each followed by CR LF, atomically (platform/atomic_file.h).
void writeAnsiLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace fp
