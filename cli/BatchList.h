#pragma once
// The list that mirel-colorize --batch runs: reading it within bounds, its lines, and the lines
// that would replace what the run reads or writes elsewhere.

#include <cstddef>
#include <string>
#include <vector>

// One line of a batch list that names a photo.
struct BatchLine
{
    int number = 0; // in the list, from 1
    std::string image;
    std::string mask;
    std::string out;
    std::string error; // set when the line cannot run: malformed, or its OUT clashes
};

// The most a list may hold: some 300,000 lines of three long paths. A longer collection is cut
// into chunks (split -l), as for several machines.
constexpr std::size_t kMostListBytes = std::size_t{64} << 20;
// The most one line may hold: three paths of the longest the system takes, and two tabs.
constexpr std::size_t kMostLineBytes = 3 * 4096 + 2;

// Reads the whole list at path ("-": standard input), which may be a pipe, refusing one larger
// than kMostListBytes (an endless device would otherwise fill the memory) or one that is UTF-16
// text. Returns false with a reason that follows "LIST 'path': " otherwise.
bool ReadBatchList(const std::string& path, std::string& text, std::string& reason);

// The lines of a list's text that name photos, IMAGE<TAB>MASK<TAB>OUT each; lines that are
// empty (or only spaces and tabs) or start with '#' are left out, a '\r' before a line break
// is dropped, and a UTF-8 byte order mark at the start is skipped. A malformed line (not three
// fields, an empty field, a control character other than tab, longer than kMostLineBytes) is
// kept with its error.
std::vector<BatchLine> ParseBatchList(const std::string& text);

// Gives an error to every line that would replace a file the run reads or another line
// writes: an OUT that an earlier line writes too, or that is the IMAGE or MASK of any line (its
// own included), or the --base RESULT (basePath, when not empty). Files are compared by
// identity (device and inode, after following links), so that other spellings of a path,
// symbolic and hard links are caught.
void MarkClashingOutputs(std::vector<BatchLine>& lines, const std::string& basePath);
