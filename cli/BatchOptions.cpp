#include "BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <utility>
#include <vector>

const char* const kBatchUsage =
    R"(Usage: mirel-colorize IMAGE MASK OUT [--scale S] [--region X,Y,W,H] [--base RESULT] [--time]
                      [--threads N] [--quality]
       mirel-colorize --batch LIST [options]
       mirel-colorize --clip INPUT --keyframes FOLDER OUTPUT [--frames A-B] [--quality]
                      [--threads N] [--time] [--force]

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

Clips: --clip INPUT colourises a whole clip from the scribbles of a few of its frames; the
colours follow what moves, carried along the optical flow from the keyframes before and after
each frame, and never across a scene cut.
  INPUT              a video file, a folder of numbered frames, or a pattern of their names
                     such as frames/f%06d.png. A video's frames are numbered from 1, as
                     ffmpeg numbers the frames it extracts.
  --keyframes FOLDER one scribble mask per keyframe, named by the frame's number (000120.png
                     or 120.bmp), each the frames' size; at least one.
  OUTPUT             a folder (made if missing) that receives the frames as NNNNNN.png by
                     their numbers, or a video file (.mkv, .avi, .mov, .nut: lossless FFV1,
                     at the input's frame rate; 25 frames per second for image files).
  --frames A-B       only frames A to B (numbers); the keyframes they need are read also
                     outside A-B, and the frames are those of a whole run, bit for bit.
  --force            replace frames or a video that OUTPUT already holds; without it they
                     are refused and nothing is replaced.
  --quality, --threads N, --time as above (--time: the whole run's milliseconds).
A progress bar on stderr (plain lines when it is no terminal), then a summary with the frames
written, the scene cuts and the shots that no keyframe reaches (written grey). Ctrl+C or
SIGTERM stops after the frames being written, keeps every finished frame and says which
--frames continue the clip. Exit status 0 done, 1 a file could not be read or written.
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

bool ParseFrameRange(const std::string& text, int& first, int& last)
{
    const std::size_t dash = text.find('-');
    return dash != std::string::npos && ParseWholeNumber(text.substr(0, dash), first) &&
           ParseWholeNumber(text.substr(dash + 1), last) && first <= last;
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

// Stores a file or folder name, which may be anything but empty; an empty one is refused with
// emptyReason.
std::string ReadName(const std::string& value, std::string& stored, const char* emptyReason)
{
    if (value.empty())
        return emptyReason;
    stored = value;
    return {};
}

ParseOutcome Refused(std::string& error, std::string reason)
{
    error = std::move(reason);
    return ParseOutcome::Error;
}

const char kPhotoUsage[] = "(usage: mirel-colorize IMAGE MASK OUT [options]; see --help)";
const char kClipUsage[] =
    "(usage: mirel-colorize --clip INPUT --keyframes FOLDER OUTPUT [options]; see --help)";

ParseOutcome TakePhotoFiles(const std::vector<std::string>& files, BatchOptions& options,
                            std::string& error)
{
    static const char* const kFileNames[] = {"IMAGE", "MASK", "OUT"};
    if (files.size() < 3)
        return Refused(error,
                       std::string("missing ") + kFileNames[files.size()] + " " + kPhotoUsage);
    if (files.size() > 3)
        return Refused(error,
                       "unexpected argument '" + files[3] + "' after IMAGE MASK OUT (see --help)");
    for (std::size_t i = 0; i < 3; ++i)
        if (files[i].empty())
            return Refused(error, std::string(kFileNames[i]) + " is an empty file name");
    options.imagePath = files[0];
    options.maskPath = files[1];
    options.outPath = files[2];
    return ParseOutcome::Run;
}

ParseOutcome TakeListFiles(const std::vector<std::string>& files, std::string& error)
{
    if (!files.empty())
        return Refused(error, "unexpected argument '" + files[0] +
                                  "': --batch LIST takes the place of IMAGE MASK OUT (see --help)");
    return ParseOutcome::Run;
}

ParseOutcome TakeClipFiles(const std::vector<std::string>& files, BatchOptions& options,
                           std::string& error)
{
    if (options.keyframesPath.empty())
        return Refused(
            error, "--clip needs --keyframes FOLDER, the keyframes' scribble masks (see --help)");
    if (files.empty())
        return Refused(error, std::string("missing OUTPUT ") + kClipUsage);
    if (files.size() > 1)
        return Refused(error, "unexpected argument '" + files[1] + "' after OUTPUT (see --help)");
    if (files[0].empty())
        return Refused(error, "OUTPUT is an empty file name");
    options.outPath = files[0];
    return ParseOutcome::Run;
}

} // namespace

const std::vector<BatchOption>& BatchOptionTable()
{
    constexpr unsigned kPhotos = kPhotoForm | kListForm;
    constexpr unsigned kEveryForm = kPhotoForm | kListForm | kClipForm;
    // --batch and --clip, which choose the form, first; then the photos' options, the clip's, and
    // those of every form.
    static const std::vector<BatchOption> table = {
        {"--batch", "LIST", kListForm,
         [](const std::string& value, BatchOptions& options)
         {
             options.batch = true;
             return ReadName(value, options.batchPath,
                             "--batch needs a file name (or - for standard input)");
         }},
        {"--clip", "INPUT", kClipForm,
         [](const std::string& value, BatchOptions& options)
         {
             options.clip = true;
             return ReadName(value, options.clipInput,
                             "--clip needs a video, a folder of frames or a pattern");
         }},
        {"--scale", "S", kPhotos,
         [](const std::string& value, BatchOptions& options)
         {
             if (!ParseWholeNumber(value, options.scale) || options.scale < 1)
                 return "--scale '" + value + "' is not a whole number of 1 or more";
             return std::string();
         }},
        {"--region", "X,Y,W,H", kPhotos,
         [](const std::string& value, BatchOptions& options)
         {
             if (!ParseRegion(value, options.region))
                 return "--region '" + value +
                        "' is not X,Y,W,H: four whole numbers of 0 or more, separated by commas";
             options.hasRegion = true;
             return std::string();
         }},
        {"--base", "RESULT", kPhotos,
         [](const std::string& value, BatchOptions& options)
         { return ReadName(value, options.basePath, "--base needs a file name"); }},
        {"--keyframes", "FOLDER", kClipForm,
         [](const std::string& value, BatchOptions& options) {
             return ReadName(value, options.keyframesPath,
                             "--keyframes needs a folder of keyframe masks");
         }},
        {"--frames", "A-B", kClipForm,
         [](const std::string& value, BatchOptions& options)
         {
             if (!ParseFrameRange(value, options.framesFirst, options.framesLast))
                 return "--frames '" + value +
                        "' is not A-B: two frame numbers, the first no larger than the second";
             options.hasFrames = true;
             return std::string();
         }},
        {"--force", nullptr, kClipForm,
         [](const std::string&, BatchOptions& options)
         {
             options.force = true;
             return std::string();
         }},
        {"--time", nullptr, kEveryForm,
         [](const std::string&, BatchOptions& options)
         {
             options.printTime = true;
             return std::string();
         }},
        {"--threads", "N", kEveryForm,
         [](const std::string& value, BatchOptions& options)
         {
             if (!ParseWholeNumber(value, options.threads))
                 return "--threads '" + value +
                        "' is not a whole number of 0 or more (0 for every core)";
             if (options.threads > kMostThreads)
                 return "--threads '" + value + "' is more than " + std::to_string(kMostThreads) +
                        ", the most threads a run may use";
             return std::string();
         }},
        {"--quality", nullptr, kEveryForm,
         [](const std::string&, BatchOptions& options)
         {
             options.quality = true;
             return std::string();
         }},
    };
    return table;
}

ParseOutcome ParseBatchArguments(int argc, const char* const* argv, BatchOptions& options,
                                 std::string& error)
{
    const std::vector<BatchOption>& table = BatchOptionTable();
    std::vector<bool> given(table.size(), false);
    std::vector<std::string> files;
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
        // Only as typed: "--help=x" is an unknown option.
        if (arg == "-h" || arg == "--help")
            return ParseOutcome::Help;
        if (arg == "--version")
            return ParseOutcome::Version;

        std::string name;
        std::string value;
        const bool inlineValue = SplitInlineValue(arg, name, value);
        const auto option = std::find_if(table.begin(), table.end(),
                                         [&](const BatchOption& o) { return name == o.name; });
        if (option == table.end())
            return Refused(error, "unknown option '" + name + "' (see --help)");
        if (!option->value && inlineValue)
            return Refused(error, "option '" + name + "' takes no value");
        if (option->value && !inlineValue)
        {
            if (i + 1 >= argc)
                return Refused(error, "option '" + name + "' needs a value (see --help)");
            value = argv[++i];
        }
        const std::size_t index = static_cast<std::size_t>(option - table.begin());
        if (given[index])
            return Refused(error, "option '" + name + "' is given twice");
        given[index] = true;
        std::string reason = option->read(value, options);
        if (!reason.empty())
            return Refused(error, std::move(reason));
    }

    const BatchForm form = options.clip ? kClipForm : options.batch ? kListForm : kPhotoForm;
    // The photo and list forms refuse only the clip's own options.
    const char* const refusal = form == kClipForm ? "' does not apply to --clip (see --help)"
                                                  : "' applies only to --clip INPUT (see --help)";
    for (std::size_t i = 0; i < table.size(); ++i)
        if (given[i] && (table[i].forms & form) == 0)
            return Refused(error, std::string("option '") + table[i].name + refusal);
    if (form == kClipForm)
        return TakeClipFiles(files, options, error);
    if (form == kListForm)
        return TakeListFiles(files, error);
    return TakePhotoFiles(files, options, error);
}
