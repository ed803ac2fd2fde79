// Writing image files: what a replacement keeps (permissions, links, write protection), what
// the temporary file needs and what a failed rename leaves. (Failing encoders, missing folders,
// unknown extensions, full disks and what they leave behind are covered through the batch tool and
// the view.)

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include "imageio/ImageFiles.h"
#include "tests/imageio/ImageIoFixture.h"

namespace fs = std::filesystem;

namespace
{
// While not 0, every rename in this program fails with this error and changes nothing.
std::atomic<int> g_renameError{0};
} // namespace

// This program's own rename stands in for the C library's, so that a test can make the last
// step of a write fail however the folder is: the image-file library is linked in statically,
// and the linker takes the program's definition for its call.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (const int error = g_renameError.load())
    {
        errno = error;
        return -1;
    }
    using Rename = int (*)(const char*, const char*);
    static const auto s_libraryRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return s_libraryRename(from, to);
}

namespace
{

// Makes every rename fail with `error` for one test.
class CRenameFails
{
public:
    explicit CRenameFails(int error) { g_renameError = error; }
    ~CRenameFails() { g_renameError = 0; }
    CRenameFails(const CRenameFails&) = delete;
    CRenameFails& operator=(const CRenameFails&) = delete;
};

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
                         [](const testing::TestParamInfo<ModeCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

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

namespace
{
TEST_F(ImageIo_Write, ADanglingLinkGetsItsFileWrittenAndStaysALink)
{
    const fs::path files = m_dir / "files";
    fs::create_directories(files);
    fs::create_symlink("files/new.png", m_dir / "link.png"); // relative, as links often are

    std::string reason;
    EXPECT_TRUE(CheckOutputPath(PathOf("link.png"), &reason)) << reason;
    ASSERT_TRUE(WriteImageFile(PathOf("link.png"), MakePicture(), &reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.png")) << "the link was replaced by a file";
    EXPECT_EQ(cv::norm(Read((files / "new.png").string()), MakePicture(), cv::NORM_INF), 0);
    EXPECT_EQ(FilesIn(files), std::set<std::string>{"new.png"});

    // One whose file would lie in a folder that does not exist is refused as any such path.
    fs::create_symlink(m_dir / "gone" / "x.png", m_dir / "nowhere.png");
    EXPECT_FALSE(WriteImageFile(PathOf("nowhere.png"), MakePicture(), &reason));
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_symlink(m_dir / "nowhere.png"));
}

TEST_F(ImageIo_Write, ALinkLoopIsRefusedAndKept)
{
    fs::create_symlink(m_dir / "b.png", m_dir / "a.png");
    fs::create_symlink(m_dir / "a.png", m_dir / "b.png");
    std::string reason;
    EXPECT_FALSE(CheckOutputPath(PathOf("a.png"), &reason));
    EXPECT_EQ(reason, "it leads through too many symbolic links");
    EXPECT_FALSE(WriteImageFile(PathOf("a.png"), MakePicture(), &reason));
    EXPECT_EQ(reason, "it leads through too many symbolic links");
    EXPECT_TRUE(fs::is_symlink(m_dir / "a.png"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "b.png"));
}

// A name one byte longer than a file name may be: the temporary file's name is shortened to fit,
// so only the rename at the end would fail; the check before any work finds it.
TEST_F(ImageIo_Write, ANameTooLongForTheFileSystemIsRefusedBeforeTheWork)
{
    const std::string path = PathOf(std::string(252, 'm') + ".png");
    for (const bool checkOnly : {true, false})
    {
        std::string reason;
        EXPECT_FALSE(checkOnly ? CheckOutputPath(path, &reason)
                               : WriteImageFile(path, MakePicture(), &reason));
        EXPECT_EQ(reason, "the file name is 256 bytes long, more than the 255 its folder's file "
                          "system takes");
        EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{});
    }
}

// The rename that puts the written file in place fails (as over a file that is a mount point):
// the earlier file stays as it was and the temporary file is removed.
TEST_F(ImageIo_Write, AFailedRenameLeavesTheEarlierFileAndNoTemporaryFile)
{
    const std::string path = PathOf("picture.png");
    WriteBytes(path, "the earlier file");
    std::string reason;
    {
        const CRenameFails fails(EBUSY);
        EXPECT_FALSE(WriteImageFile(path, MakePicture(), &reason));
    }
    EXPECT_EQ(reason, "cannot replace the file: Device or resource busy");
    EXPECT_EQ(ReadBytes(path), "the earlier file");
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"picture.png"});

    // The next write, with renames working again, replaces it.
    ASSERT_TRUE(WriteImageFile(path, MakePicture(), &reason)) << reason;
    EXPECT_EQ(cv::norm(Read(path), MakePicture(), cv::NORM_INF), 0);
}

class ImageIo_WriteInterrupted : public ImageIoTest, public testing::WithParamInterface<int>
{
};

// The write runs in a child process, which the signal ends while its temporary file is being
// written: the parent sees the file appear and signals at once; writing tens of megabytes and
// flushing them to disk takes far longer than that.
TEST_P(ImageIo_WriteInterrupted, ASignalDuringAWriteRemovesTheTemporaryFile)
{
    const int signal = GetParam();
    const std::string path = PathOf("big.bmp");
    const std::string earlier = "the earlier file";
    WriteBytes(path, earlier);
    cv::Mat picture(4096, 4096, CV_8UC3);
    cv::randu(picture, 0, 255);

    bool interrupted = false;
    for (int attempt = 0; attempt < 3 && !interrupted; ++attempt)
    {
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, m_dir.c_str(), IN_CREATE), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            std::string reason;
            _exit(WriteImageFile(path, picture, &reason) ? 0 : 3);
        }
        alignas(inotify_event) char events[4096];
        bool created = false;
        while (!created)
        {
            const ssize_t n = read(watch, events, sizeof events);
            ASSERT_GT(n, 0);
            for (char* p = events; p < events + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                created = created ||
                          (event->len > 0 && std::string(event->name).rfind(".big.bmp.", 0) == 0);
                p += sizeof(inotify_event) + event->len;
            }
        }
        kill(child, signal);
        close(watch);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that finished first leaves the new file: start again from the earlier one.
        interrupted = WIFSIGNALED(status) && WTERMSIG(status) == signal;
        if (!interrupted)
            WriteBytes(path, earlier);
    }
    ASSERT_TRUE(interrupted) << "the write always finished before the signal came";
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"big.bmp"}) << "a temporary file is left";
    EXPECT_EQ(ReadBytes(path), earlier);
}

// The slots that hold temporary files for the clean-up are given back after each write: after
// more writes than there are slots, the next one is still removed by the signal.
TEST_F(ImageIo_Write, ASignalAfterManyWritesStillRemovesTheTemporaryFile)
{
    const std::string path = PathOf("big.bmp");
    cv::Mat picture(4096, 4096, CV_8UC3);
    cv::randu(picture, 0, 255);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::string reason;
        for (int i = 0; i < 64; ++i)
            if (!WriteImageFile(PathOf("small.png"), MakePicture(), &reason))
                _exit(3);
        // Only now is the parent told to watch for the big file's temporary file.
        if (inotify_add_watch(watch, m_dir.c_str(), IN_CREATE) < 0)
            _exit(4);
        _exit(WriteImageFile(path, picture, &reason) ? 0 : 5);
    }
    alignas(inotify_event) char events[4096];
    bool created = false;
    while (!created)
    {
        const ssize_t n = read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (char* p = events; p < events + n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            created =
                created || (event->len > 0 && std::string(event->name).rfind(".big.bmp.", 0) == 0);
            p += sizeof(inotify_event) + event->len;
        }
    }
    kill(child, SIGTERM);
    close(watch);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "the write finished before the signal came";
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"small.png"}) << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Signals, ImageIo_WriteInterrupted, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& paramInfo) {
                             return std::string(paramInfo.param == SIGINT ? "Interrupt"
                                                                          : "Terminate");
                         });
} // namespace
