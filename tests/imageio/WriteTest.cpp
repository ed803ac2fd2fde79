// Writing image files: what a replacement keeps (permissions, links, write protection) and what
// the temporary file needs. (Failing encoders, missing folders, unknown extensions, full disks
// and what they leave behind are covered through the batch tool and the view.)

#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>

#include "imageio/ImageFiles.h"
#include "tests/imageio/ImageIoFixture.h"

namespace fs = std::filesystem;

namespace
{

// Sets the process's umask for one test.
class CUmask
{
public:
    explicit CUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~CUmask() { umask(m_previous); }
    CUmask(const CUmask&) = delete;
    CUmask& operator=(const CUmask&) = delete;

private:
    mode_t m_previous;
};

mode_t ModeOf(const std::string& path)
{
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

cv::Mat Read(const std::string& path)
{
    return cv::imread(path, cv::IMREAD_UNCHANGED);
}

class ImageIo_Write : public ImageIoTest
{
};

struct ModeCase
{
    const char* name;
    int existingMode; // -1: no earlier file
    mode_t umask;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_WriteMode : public ImageIoTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(ImageIo_WriteMode, ReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsual)
{
    const ModeCase& c = GetParam();
    const CUmask mask(c.umask);
    const std::string path = PathOf("picture.png");
    if (c.existingMode >= 0)
    {
        WriteBytes(path, "an earlier file");
        fs::permissions(path, static_cast<fs::perms>(c.existingMode));
    }

    std::string reason;
    ASSERT_TRUE(WriteImageFile(path, MakePicture(), &reason)) << reason;
    EXPECT_EQ(ModeOf(path), c.expected) << std::oct << "mode 0" << ModeOf(path);
    EXPECT_EQ(cv::norm(Read(path), MakePicture(), cv::NORM_INF), 0);
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"picture.png"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageIo_WriteMode,
                         testing::Values(ModeCase{"PrivateFile", 0600, 022, 0600},
                                         ModeCase{"GroupWritableFile", 0664, 077, 0664},
                                         ModeCase{"WorldWritableFile", 0666, 022, 0666},
                                         ModeCase{"NewFile", -1, 022, 0644},
                                         ModeCase{"NewFileUnderTightUmask", -1, 077, 0600}),
                         [](const testing::TestParamInfo<ModeCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ImageIo_Write, ReadOnlyFileIsRefusedAndKeptAlsoThroughALink)
{
    const std::string path = PathOf("kept.png");
    const std::string earlier = "an earlier file, write-protected";
    WriteBytes(path, earlier);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(path, m_dir / "link.png");

    for (const std::string& target : {path, PathOf("link.png")})
    {
        std::string reason;
        EXPECT_FALSE(CheckOutputPath(target, &reason)) << target;
        EXPECT_EQ(reason, "the existing file is read-only") << target;
        reason.clear();
        EXPECT_FALSE(WriteImageFile(target, MakePicture(), &reason)) << target;
        EXPECT_EQ(reason, "the existing file is read-only") << target;
    }
    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"kept.png", "link.png"}));
}

TEST_F(ImageIo_Write, SavingThroughALinkReplacesItsFileInItsOwnFolder)
{
    // The link and its file lie in different folders: the temporary file must be made next to
    // the file, where the rename can replace it.
    const fs::path files = m_dir / "files";
    const fs::path links = m_dir / "links";
    fs::create_directories(files);
    fs::create_directories(links);
    const std::string file = (files / "mask.png").string();
    WriteBytes(file, "an earlier mask");
    fs::permissions(file, static_cast<fs::perms>(0640));
    const std::string link = (links / "mask.png").string();
    fs::create_symlink(file, link);

    std::string reason;
    EXPECT_TRUE(CheckOutputPath(link, &reason)) << reason;
    ASSERT_TRUE(WriteImageFile(link, MakePicture(), &reason)) << reason;

    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    EXPECT_EQ(fs::read_symlink(link), file);
    EXPECT_EQ(cv::norm(Read(file), MakePicture(), cv::NORM_INF), 0);
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(FilesIn(files), std::set<std::string>{"mask.png"});
    EXPECT_EQ(FilesIn(links), std::set<std::string>{"mask.png"});
}

TEST_F(ImageIo_Write, TheLongestFileNameStillGetsItsTemporaryFile)
{
    // 255 bytes, the most a file name may have; the temporary name must not grow past it.
    const std::string name = std::string(251, 'm') + ".png";
    const std::string path = PathOf(name);

    std::string reason;
    EXPECT_TRUE(CheckOutputPath(path, &reason)) << reason;
    ASSERT_TRUE(WriteImageFile(path, MakePicture(), &reason)) << reason;
    EXPECT_EQ(cv::norm(Read(path), MakePicture(), cv::NORM_INF), 0);
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{name});
}

TEST_F(ImageIo_Write, TheFormatFollowsTheExtensionWhateverItsCase)
{
    struct Format
    {
        const char* file;
        std::string magic;
    };
    for (const Format& f : {Format{"upper.BMP", "BM"}, Format{"upper.PNG", "\x89PNG"},
                            Format{"long.tiff", "II*"}, Format{"mixed.Tif", "II*"}})
    {
        const std::string path = PathOf(f.file);
        std::string reason;
        EXPECT_TRUE(CheckOutputPath(path, &reason)) << f.file << ": " << reason;
        ASSERT_TRUE(WriteImageFile(path, MakePicture(), &reason)) << f.file << ": " << reason;
        EXPECT_EQ(ReadBytes(path).substr(0, f.magic.size()), f.magic) << f.file;
        EXPECT_EQ(cv::norm(Read(path), MakePicture(), cv::NORM_INF), 0) << f.file;
    }
}

} // namespace
