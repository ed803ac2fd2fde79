#include "BatchOptions.h"

#include <charconv>
#include <climits>
#include <vector>

const char* const kBatchUsage =
    R"(Usage: mirel-colorize IMAGE MASK OUT [--scale S] [--region X,Y,W,H] [--base RESULT] [--time]
                      [--threads N] [--quality]
       mirel-colorize --batch LIST [options]

Colourises the grey-scale version of IMAGE from the colour scribbles in MASK and writes the
result to OUT. The scribbled chrominance spreads along paths of small grey-level change; every
pixel keeps the grey image's luminance.

  IMAGE   any image file; it is read as colour and converted to grey.
  MASK    the colour mask: scribble colours on black, the same size as IMAGE. Black pixels (and
          colours darker than luminance 1) are not scribbles.
  OUT     the result file; its extension chooses the format (.png, .bmp, .jpg, .tif, .webp, ...).
          OUT is replaced only once the whole result is written; a failed run leaves an
          existing OUT as it was, and a write-protected OUT is not replaced.

Options:
  --scale S          solve on images reduced S times (S >= 1, default 1) and bring the colour
                     back to full size; 4 is the fast run. The last (width mod S) columns and
                     (height mod S) rows keep the starting result.
  --region X,Y,W,H   colourise only this rectangle (left, top, width, height in pixels); a
                     width or height of 0 reaches to the image's edge. With --scale S each of
                     the four numbers is first rounded down to a multiple of S, so the
                     rectangle written may start left of or above X,Y. Everything else keeps
                     the starting result.
  --base RESULT      start from this earlier result (same size as IMAGE) instead of black,
                     typically a fast run that a --region run refines.
  --time             print the solve's duration in milliseconds on stderr.
  --threads N        threads to use: every core by default (or with 0), 1 for the serial
                     solver, at most 1024. The result is the same on any count.
  --quality          the quality form of the run (full, fast or region): distances measured on
                     a smoothed grey image and the colour refined along the grey image's
                     edges, so colour bleeds less across weak edges and through grain, and a
                     fast run has no S x S blocks. The result keeps the grey image's
                     luminance. With --region, scribbles up to about 50 pixels around the
                     rectangle take part too, so that its edges show no seam. Without
                     --quality the run is the exact one.
  --batch LIST       colourise every photo that LIST names instead of one: each line of LIST is
                     IMAGE<TAB>MASK<TAB>OUT ("-" reads the list from standard input); empty
                     lines and lines starting with # are skipped. The other options apply to
                     every line. Photos run in parallel across the threads, reading and writing
                     beside the solving; a line that fails is reported with its number and
                     does not stop the others. Two lines may not write one OUT, nor may a line
                     write the IMAGE or MASK of another.
  --version          print the version.
  -h, --help         show this help.

Options may come before, between or after the three files; "--" ends the options. Values may
also be given as --scale=S.

Output: the solver's status line on stdout. Errors: one line on stderr naming the file or
argument and why. Exit status: 0 done, 1 a file could not be read or written or does not fit,
2 a malformed command line.

Batch output: "LIST:LINE: OUT: STATUS" on stdout for every photo done, in the order of the list
(with --time, the solve's milliseconds in brackets after it); "mirel-colorize: LIST:LINE: REASON"
on stderr for every line that failed; a progress bar on stderr while it runs when stderr is a
terminal, else a line at every tenth of the photos; then a summary of photos done and failed
and the time taken. Exit status 0 when every line was done, 1 when any line failed or LIST
cannot be read, 2 for a malformed command line.
)";

bool ParseWholeNumber(const std::string& text, int& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc() || ptr != end || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseRegion(const std::string& text, SolveRegion& region)
{
    int fields[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i)
    {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 3;
        if (last != (comma == std::string::npos))
            return false;
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseWholeNumber(part, fields[i]))
            return false;
        start = comma + 1;
    }
    region = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

namespace
{

// Splits "--name=value" into its name and value; plain "--name" keeps an empty value.
bool SplitInlineValue(const std::string& arg, std::string& name, std::string& value)
{
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos)
    {
        name = arg;
        return false;
    }
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

} // namespace

ParseOutcome ParseBatchArguments(int argc, const char* const* argv, BatchOptions& options,
                                 std::string& error)
{
    std::vector<std::string> files;
    bool scaleGiven = false;
    bool baseGiven = false;
    bool threadsGiven = false;
    bool qualityGiven = false;
    bool timeGiven = false;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
        {
            files.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
            return ParseOutcome::Help;
        if (arg == "--version")
            return ParseOutcome::Version;

        std::string name;
        std::string value;
        const bool inlineValue = SplitInlineValue(arg, name, value);
        if (name == "--time")
        {
            if (inlineValue)
            {
                error = "option '--time' takes no value";
                return ParseOutcome::Error;
            }
            if (timeGiven)
            {
                error = "option '--time' is given twice";
                return ParseOutcome::Error;
            }
            timeGiven = true;
            options.printTime = true;
            continue;
        }
        if (name == "--quality")
        {
            if (inlineValue)
            {
                error = "option '--quality' takes no value";
                return ParseOutcome::Error;
            }
            if (qualityGiven)
            {
                error = "option '--quality' is given twice";
                return ParseOutcome::Error;
            }
            qualityGiven = true;
            options.quality = true;
            continue;
        }
        if (name != "--scale" && name != "--region" && name != "--base" && name != "--threads" &&
            name != "--batch")
        {
            error = "unknown option '" + name + "' (see --help)";
            return ParseOutcome::Error;
        }
        if (!inlineValue)
        {
            if (i + 1 >= argc)
            {
                error = "option '" + name + "' needs a value (see --help)";
                return ParseOutcome::Error;
            }
            value = argv[++i];
        }
        bool& given = name == "--scale"     ? scaleGiven
                      : name == "--base"    ? baseGiven
                      : name == "--threads" ? threadsGiven
                      : name == "--batch"   ? options.batch
                                            : options.hasRegion;
        if (given)
        {
            error = "option '" + name + "' is given twice";
            return ParseOutcome::Error;
        }
        given = true;
        if (name == "--scale")
        {
            if (!ParseWholeNumber(value, options.scale) || options.scale < 1)
            {
                error = "--scale '" + value + "' is not a whole number of 1 or more";
                return ParseOutcome::Error;
            }
        }
        else if (name == "--threads")
        {
            if (!ParseWholeNumber(value, options.threads))
            {
                error = "--threads '" + value +
                        "' is not a whole number of 0 or more (0 for every core)";
                return ParseOutcome::Error;
            }
            if (options.threads > kMostThreads)
            {
                error = "--threads '" + value + "' is more than " + std::to_string(kMostThreads) +
                        ", the most threads a run may use";
                return ParseOutcome::Error;
            }
        }
        else if (name == "--batch")
        {
            if (value.empty())
            {
                error = "--batch needs a file name (or - for standard input)";
                return ParseOutcome::Error;
            }
            options.batchPath = value;
        }
        else if (name == "--region")
        {
            if (!ParseRegion(value, options.region))
            {
                error = "--region '" + value +
                        "' is not X,Y,W,H: four whole numbers of 0 or more, separated by commas";
                return ParseOutcome::Error;
            }
        }
        else
        {
            if (value.empty())
            {
                error = "--base needs a file name";
                return ParseOutcome::Error;
            }
            options.basePath = value;
        }
    }

    if (options.batch)
    {
        if (!files.empty())
        {
            error = "unexpected argument '" + files[0] +
                    "': --batch LIST takes the place of IMAGE MASK OUT (see --help)";
            return ParseOutcome::Error;
        }
        return ParseOutcome::Run;
    }
    static const char* const kFileNames[] = {"IMAGE", "MASK", "OUT"};
    if (files.size() < 3)
    {
        error = std::string("missing ") + kFileNames[files.size()] +
                " (usage: mirel-colorize IMAGE MASK OUT [options]; see --help)";
        return ParseOutcome::Error;
    }
    if (files.size() > 3)
    {
        error = "unexpected argument '" + files[3] + "' after IMAGE MASK OUT (see --help)";
        return ParseOutcome::Error;
    }
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (files[i].empty())
        {
            error = std::string(kFileNames[i]) + " is an empty file name";
            return ParseOutcome::Error;
        }
    }
    options.imagePath = files[0];
    options.maskPath = files[1];
    options.outPath = files[2];
    return ParseOutcome::Run;
}
