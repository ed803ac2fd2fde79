#pragma once
// A clip's frames in files: read from a video file (OpenCV's FFmpeg backend), a folder of
// numbered image files or a printf pattern of their names (frames/f%06d.png), and written as a
// lossless video. Every failure comes with a reason, worded to follow "<what> <path>: ".

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace cv
{
class VideoCapture;
class VideoWriter;
} // namespace cv

// The frames of a clip, numbered as ffmpeg numbers the frames it extracts: a video's from 1 by
// their time stamps, so that a frame shown twice (a video whose frames come at uneven times)
// counts twice; numbered files by their own numbers, which must follow each other without a gap.
class CClipReader
{
public:
    CClipReader();
    ~CClipReader();
    CClipReader(const CClipReader&) = delete;
    CClipReader& operator=(const CClipReader&) = delete;

    // How a video's frames are counted: decoded once on opening, by their time stamps (exact,
    // as the batch tool needs); or taken from the container's header and reached by seeking, so
    // that a long video opens at once and any frame is a short decode away (a video whose frames
    // come at uneven times may then number them differently).
    enum class Counting
    {
        Decoded,
        Header
    };

    // A folder, a name with one %d or %0Nd (and %% for a percent sign), or else a video file.
    bool Open(const std::string& input, std::string* reason, Counting counting = Counting::Decoded);

    int FrameCount() const { return m_nCount; }
    cv::Size FrameSize() const { return m_size; }
    // Of a video; 0 for image files.
    double FramesPerSecond() const { return m_dFps; }
    bool IsVideo() const { return m_bVideo; }
    // The number of frame index (from 0).
    int NumberOf(int index) const { return m_nFirstNumber + index; }
    // The index of a frame number, or -1 when the clip has no such frame.
    int IndexOf(long long number) const;
    // The file a frame comes from (the video for every frame of one).
    std::string FileOf(int index) const;

    // Reads frame index as 8-bit BGR (of FrameSize()), into pixels of its own that no later read
    // changes. Reading in order is cheap; going back in a video counted by decoding decodes it
    // again from its start, one counted by its header seeks.
    bool Read(int index, cv::Mat* frame, std::string* reason);

private:
    bool OpenVideo(const std::string& path, std::string* reason);
    bool OpenFiles(const std::string& folder, const std::string& pattern, std::string* reason);
    bool StartDecoding(std::string* reason);
    bool ReadBySeeking(int index, std::string* reason);

    std::string m_path;
    bool m_bVideo = false;
    int m_nCount = 0;
    int m_nFirstNumber = 1;
    cv::Size m_size;
    double m_dFps = 0.0;
    // Image files: the file of every frame, in order.
    std::vector<std::string> m_files;
    // A video: the first frame number of every decoded picture (each shows until the next's).
    std::vector<int> m_pictureStarts;
    std::unique_ptr<cv::VideoCapture> m_capture;
    bool m_bSeeking = false; // counted by the header: frame i is picture i, reached by seeking
    int m_nDecoded = 0;      // pictures decoded since the video was opened or last sought in
    cv::Mat m_lastPicture;
};

// Whether a file name's extension is one that CClipVideoWriter writes (.mkv, .avi, .mov, .nut).
bool IsVideoName(const std::string& path);

// Writes a clip's frames as a lossless video (FFV1, every pixel kept) into a hidden temporary file
// beside the target. Finish puts it in place with the frames written so far, so an interrupted
// run keeps them; an existing target is replaced only when Open was told to.
class CClipVideoWriter
{
public:
    CClipVideoWriter();
    ~CClipVideoWriter(); // an unfinished video is removed
    CClipVideoWriter(const CClipVideoWriter&) = delete;
    CClipVideoWriter& operator=(const CClipVideoWriter&) = delete;

    bool Open(const std::string& path, cv::Size size, double fps, bool replace,
              std::string* reason);
    // Refuses a frame when the disk (or the process's file size limit) leaves no room for it.
    bool Write(const cv::Mat& frame, std::string* reason);
    bool Finish(std::string* reason);
    int FramesWritten() const { return m_nFrames; }

private:
    void Discard();

    std::string m_path;
    std::string m_tempPath;
    bool m_bReplace = false;
    cv::Size m_size;
    std::unique_ptr<cv::VideoWriter> m_writer;
    int m_nFrames = 0;
};
