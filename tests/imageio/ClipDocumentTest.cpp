// A clip's scribbles as a document (the keyframe folder and its text file) and the frame cache a
// viewer reads a clip through, on small clips made here.

#include "imageio/ClipDocument.h"
#include "imageio/ClipFiles.h"
#include "imageio/ClipFrameSource.h"
#include "imageio/ImageFiles.h"
#include "tests/imageio/ImageIoFixture.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const cv::Size kFrameSize(48, 32);

// Frame i: its number in a corner, a ramp shifted by i, so that a frame read for another shows.
cv::Mat MakeFrame(int i)
{
    cv::Mat frame(kFrameSize, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>((x * 5 + i * 7) % 256),
                          static_cast<uchar>((y * 3 + i * 11) % 256), static_cast<uchar>(i % 256));
    return frame;
}

cv::Mat MakeMask(int seed)
{
    cv::Mat mask(kFrameSize, CV_8UC3, cv::Scalar::all(0));
    cv::line(mask, {2, 2 + seed}, {40, 20}, cv::Scalar(0, 40 + seed, 200), 3);
    return mask;
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class ClipDocumentTest : public ImageIoTest
{
protected:
    // A folder of frames f0001.png .. f00NN.png.
    std::string MakeFrameFolder(int frames, const std::string& name = "frames")
    {
        const fs::path folder = m_dir / name;
        fs::create_directories(folder);
        for (int i = 0; i < frames; ++i)
        {
            char file[32];
            std::snprintf(file, sizeof file, "f%04d.png", i + 1);
            std::string reason;
            EXPECT_TRUE(WriteImageFile((folder / file).string(), MakeFrame(i), &reason)) << reason;
        }
        return folder.string();
    }

    std::string MakeVideo(int frames)
    {
        std::string path = PathOf("clip.mkv");
        CClipVideoWriter writer;
        std::string reason;
        EXPECT_TRUE(writer.Open(path, kFrameSize, 25.0, false, &reason)) << reason;
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(writer.Write(MakeFrame(i), &reason)) << reason;
        EXPECT_TRUE(writer.Finish(&reason)) << reason;
        return path;
    }

    KeyframeFrames TenFrames() const { return {1, 10, kFrameSize}; }
};

TEST_F(ClipDocumentTest, SavedScribblesReopenWithTheirClipAndFrame)
{
    const std::string clip = MakeFrameFolder(10);
    const std::string doc = PathOf("scribbles");
    const std::map<long long, cv::Mat> masks = {{3, MakeMask(1)}, {8, MakeMask(2)}};
    std::string error;
    ASSERT_TRUE(WriteClipDocument(doc, clip, 8, masks, error)) << error;
    EXPECT_EQ(FilesIn(doc), (std::set<std::string>{"000003.png", "000008.png", "mirel-clip.txt"}));

    ClipDocumentHeader header;
    ASSERT_TRUE(ReadClipDocumentHeader(doc, header, error)) << error;
    EXPECT_TRUE(header.clipFound);
    EXPECT_EQ(fs::path(header.clip), fs::path(clip).lexically_normal());
    EXPECT_EQ(header.lastFrame, 8);

    // The batch tool's listing passes over the text file.
    std::map<long long, std::string> files;
    ASSERT_TRUE(ListKeyframeFiles(doc, "KEYFRAMES", files, error)) << error;
    std::vector<KeyframeMask> read;
    ASSERT_TRUE(ReadKeyframeMasks(files, TenFrames(), "KEYFRAME", read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].index, 2);
    EXPECT_EQ(read[0].number, 3);
    EXPECT_TRUE(Same(read[0].mask, masks.at(3)));
    EXPECT_EQ(read[1].index, 7);
    EXPECT_TRUE(Same(read[1].mask, masks.at(8)));
}

TEST_F(ClipDocumentTest, SavingAgainRemovesMasksOfFramesNoLongerKeyframes)
{
    const std::string clip = MakeFrameFolder(10);
    const std::string doc = PathOf("scribbles");
    std::string error;
    ASSERT_TRUE(WriteClipDocument(doc, clip, 3, {{3, MakeMask(1)}, {8, MakeMask(2)}}, error));
    // A mask the user put there by hand under a short name, for a frame that stays a keyframe.
    std::string reason;
    ASSERT_TRUE(WriteImageFile((fs::path(doc) / "5.bmp").string(), MakeMask(3), &reason));
    ASSERT_TRUE(WriteClipDocument(doc, clip, 5, {{5, MakeMask(4)}, {8, MakeMask(2)}}, error))
        << error;
    EXPECT_EQ(FilesIn(doc), (std::set<std::string>{"000005.png", "000008.png", "mirel-clip.txt"}));
    std::map<long long, std::string> files;
    ASSERT_TRUE(ListKeyframeFiles(doc, "KEYFRAMES", files, error)) << error;
    std::vector<KeyframeMask> read;
    ASSERT_TRUE(ReadKeyframeMasks(files, TenFrames(), "KEYFRAME", read, error)) << error;
    EXPECT_TRUE(Same(read[0].mask, MakeMask(4)));
}

TEST_F(ClipDocumentTest, AFailedSaveLeavesTheSavedDocument)
{
    const std::string clip = MakeFrameFolder(4);
    const std::string doc = PathOf("scribbles");
    std::string error;
    ASSERT_TRUE(WriteClipDocument(doc, clip, 2, {{2, MakeMask(1)}}, error)) << error;
    // A folder where the new keyframe's mask would go.
    fs::create_directory(fs::path(doc) / "000004.png");
    EXPECT_FALSE(WriteClipDocument(doc, clip, 4, {{4, MakeMask(2)}}, error));
    EXPECT_NE(error.find("000004.png"), std::string::npos) << error;
    EXPECT_NE(error.find("frame 4"), std::string::npos) << error;
    ClipDocumentHeader header;
    ASSERT_TRUE(ReadClipDocumentHeader(doc, header, error)) << error;
    EXPECT_EQ(header.lastFrame, 2);
    EXPECT_TRUE(fs::exists(fs::path(doc) / "000002.png"));
}

TEST_F(ClipDocumentTest, ADocumentMovedWithItsClipFindsItAndOneWithoutSaysSo)
{
    const std::string clip = MakeFrameFolder(3, "project/frames");
    const std::string doc = PathOf("project/scribbles");
    std::string error;
    ASSERT_TRUE(WriteClipDocument(doc, clip, 1, {{1, MakeMask(1)}}, error)) << error;
    fs::rename(m_dir / "project", m_dir / "moved");
    ClipDocumentHeader header;
    ASSERT_TRUE(ReadClipDocumentHeader(PathOf("moved/scribbles"), header, error)) << error;
    EXPECT_TRUE(header.clipFound);
    EXPECT_EQ(fs::path(header.clip), (m_dir / "moved/frames").lexically_normal());

    fs::remove_all(m_dir / "moved/frames");
    ASSERT_TRUE(ReadClipDocumentHeader(PathOf("moved/scribbles"), header, error)) << error;
    EXPECT_FALSE(header.clipFound);
    EXPECT_EQ(fs::path(header.clip), fs::path(clip).lexically_normal());
}

struct BadKeyframeCase
{
    const char* name;
    const char* file;    // in the keyframe folder
    cv::Size size;       // of the mask written there
    const char* message; // a part of the message
};

class ClipDocumentBadKeyframe : public ClipDocumentTest,
                                public testing::WithParamInterface<BadKeyframeCase>
{
};

TEST_P(ClipDocumentBadKeyframe, IsRefusedNamingTheFileAndFrame)
{
    const BadKeyframeCase& c = GetParam();
    const fs::path folder = m_dir / "keys";
    fs::create_directories(folder);
    std::string reason;
    ASSERT_TRUE(WriteImageFile((folder / "000002.png").string(), MakeMask(0), &reason));
    ASSERT_TRUE(WriteImageFile((folder / c.file).string(),
                               cv::Mat(c.size, CV_8UC3, cv::Scalar::all(0)), &reason));
    std::map<long long, std::string> files;
    std::vector<KeyframeMask> masks;
    std::string error;
    const bool ok = ListKeyframeFiles(folder.string(), "The keyframe folder", files, error) &&
                    ReadKeyframeMasks(files, TenFrames(), "The keyframe", masks, error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipDocumentBadKeyframe,
    testing::Values(
        BadKeyframeCase{
            "WrongSize", "000005.png", {24, 16}, "is 24x16 but the clip's frames are 48x32"},
        BadKeyframeCase{"FrameTheClipLacks", "000011.png", kFrameSize,
                        "is named for frame 11, but the clip has frames 1-10"},
        BadKeyframeCase{"FrameBeforeTheFirst", "0.png", kFrameSize, "is named for frame 0"},
        BadKeyframeCase{"NotNamedByNumber", "key5.png", kFrameSize,
                        "is not named by a frame number"},
        BadKeyframeCase{"TwoMasksForAFrame", "2.bmp", kFrameSize, "holds two masks for frame 2"}),
    [](const testing::TestParamInfo<BadKeyframeCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(ClipDocumentTest, AFolderThatIsNoDocumentIsNamed)
{
    const std::string folder = MakeFrameFolder(2);
    ClipDocumentHeader header;
    std::string error;
    EXPECT_FALSE(ReadClipDocumentHeader(folder, header, error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    WriteBytes((fs::path(folder) / kClipDocumentFileName).string(), "something else\n");
    EXPECT_FALSE(ReadClipDocumentHeader(folder, header, error));
    EXPECT_NE(error.find("is not a clip document"), std::string::npos) << error;
}

TEST_F(ClipDocumentTest, FramesReadInAnyOrderAreTheClipsOwn)
{
    const std::vector<int> order = {0, 1, 2, 39, 5, 4, 3, 20, 21, 0, 38, 10};
    for (const bool video : {false, true})
    {
        SCOPED_TRACE(video ? "video" : "frame folder");
        const std::string clip = video ? MakeVideo(40) : MakeFrameFolder(40);
        // A cache smaller than the steps back, so that frames are read again.
        CClipFrameSource source(3);
        std::string reason;
        ASSERT_TRUE(source.Open(clip, &reason)) << reason;
        EXPECT_EQ(source.FrameCount(), 40);
        EXPECT_EQ(source.FrameSize(), kFrameSize);
        EXPECT_EQ(source.NumberOf(0), 1);
        cv::Mat first;
        ASSERT_TRUE(source.Read(0, &first, &reason)) << reason;
        for (const int index : order)
        {
            cv::Mat frame;
            ASSERT_TRUE(source.Read(index, &frame, &reason)) << reason;
            EXPECT_TRUE(Same(frame, MakeFrame(index))) << "frame index " << index;
            EXPECT_LE(source.CachedFrames(), 3u);
        }
        // A frame handed out keeps its pixels after later reads.
        EXPECT_TRUE(Same(first, MakeFrame(0)));
        cv::Mat grey;
        ASSERT_TRUE(source.ReadGrey(7, &grey, &reason)) << reason;
        cv::Mat expected;
        cv::cvtColor(MakeFrame(7), expected, cv::COLOR_BGR2GRAY);
        EXPECT_TRUE(Same(grey, expected));
    }
}

TEST_F(ClipDocumentTest, AClipThatCannotBeReadIsNamedWithItsFrame)
{
    CClipFrameSource source;
    std::string reason;
    EXPECT_FALSE(source.Open(PathOf("missing.avi"), &reason));
    EXPECT_NE(reason.find("missing.avi"), std::string::npos) << reason;

    const std::string clip = MakeFrameFolder(6);
    ASSERT_TRUE(source.Open(clip, &reason)) << reason;
    WriteBytes((fs::path(clip) / "f0004.png").string(), "not a picture");
    cv::Mat frame;
    EXPECT_FALSE(source.Read(3, &frame, &reason));
    EXPECT_NE(reason.find("f0004.png"), std::string::npos) << reason;
    EXPECT_NE(reason.find(clip), std::string::npos) << reason;
    EXPECT_TRUE(source.Read(4, &frame, &reason)) << reason;
}
} // namespace
