// The list parser and the sharing of threads, called directly: what a line becomes, and how many
// photos run at once on how many threads each.

#include "cli/BatchList.h"
#include "cli/Batch.h"
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct ListCase
{
    const char* name;
    std::string text;
    // What each kept line becomes: "IMAGE|MASK|OUT", or "!" and the start of its error.
    std::vector<std::string> lines;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Described(const BatchLine& line)
{
    return line.error.empty() ? line.image + "|" + line.mask + "|" + line.out : "!" + line.error;
}

class Cli_BatchList : public testing::TestWithParam<ListCase>
{
};

TEST_P(Cli_BatchList, ParsesEachLine)
{
    const ListCase& c = GetParam();
    const std::vector<BatchLine> lines = ParseBatchList(c.text);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string described = Described(lines[i]);
        if (c.lines[i][0] == '!')
            EXPECT_EQ(described.rfind(c.lines[i], 0), 0u) << described;
        else
            EXPECT_EQ(described, c.lines[i]);
    }
}

const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Lists, Cli_BatchList,
    testing::Values(
        ListCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFi\tm\to.png\n", {"i|m|o.png"}},
        ListCase{"CommentsBlanksAndCarriageReturns",
                 "# c\n \t\ni\tm\to.png\r\n\n#\tx\ty\n",
                 {"i|m|o.png"}},
        ListCase{"NulCutsNoName",
                 "i\tm\texisting.png" + kNul + ".bmp\n",
                 {"!the line holds a NUL byte at column 17"}},
        ListCase{"ControlCharacter",
                 "i\tm\to\x07.png\n",
                 {"!the line holds the control character "
                  "0x07 at column 6"}},
        ListCase{
            "DeleteCharacter", "i\tm\to\x7F.png", {"!the line holds the control character 0x7F"}},
        ListCase{"LoneCarriageReturn",
                 "i\tm\r\to.png\n",
                 {"!the line holds the control character "
                  "0x0D"}},
        ListCase{"FourFields",
                 "i\tm\to.png\tp.png\n",
                 {"!expected IMAGE<TAB>MASK<TAB>OUT, found 4 "
                  "fields"}},
        ListCase{"OneField", "i.png\n", {"!expected IMAGE<TAB>MASK<TAB>OUT, found 1 field"}},
        ListCase{"EmptyOut", "i\tm\t\n", {"!OUT is an empty file name"}},
        ListCase{"LineTooLong",
                 "i\tm\t" + std::string(kMostLineBytes, 'o') + "\nj\tn\tp.png",
                 {"!the line is longer than 12290 bytes", "j|n|p.png"}},
        // Found by the list parser's fuzz target: a lone byte order mark, and one cut short.
        ListCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", {}},
        ListCase{"AByteOrderMarkCutShort",
                 "\xEF\xBB",
                 {"!expected IMAGE<TAB>MASK<TAB>OUT, found 1 "
                  "field"}}),
    [](const testing::TestParamInfo<ListCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

TEST(Cli_BatchThreads, PhotosRunInParallelAndShareTheThreads)
{
    struct Case
    {
        int threads;
        std::size_t photos;
        int workers;
        int threadsPerPhoto;
    };
    for (const Case& c : {Case{8, 100, 8, 1}, Case{8, 2, 2, 4}, Case{8, 3, 3, 2}, Case{1, 5, 1, 1},
                          Case{3, 0, 1, 3}})
    {
        const BatchThreads share = ShareThreads(c.threads, c.photos);
        EXPECT_EQ(share.workers, c.workers) << c.threads << " threads, " << c.photos << " photos";
        EXPECT_EQ(share.threadsPerPhoto, c.threadsPerPhoto)
            << c.threads << " threads, " << c.photos << " photos";
    }
    // Without --threads: every core this process may run on, shared in the same way, not all
    // of them for each photo.
    const int cores = CWorkerPool::CoreCount();
    const BatchThreads share = ShareThreads(0, 2);
    EXPECT_EQ(share.workers, std::min(cores, 2));
    EXPECT_EQ(share.threadsPerPhoto, std::max(1, cores / std::min(cores, 2)));
}

} // namespace
