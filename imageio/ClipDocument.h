#pragma once
// A clip's scribbles on disk, one format for the workbench and the batch tool: a folder of
// keyframe masks, each named by its frame number (000120.png; the batch tool's --keyframes
// folder), beside the text file mirel-clip.txt, which names the clip the masks belong to and the
// frame worked on last. The batch tool passes over the text file.

#include <opencv2/core.hpp>

#include <map>
#include <string>
#include <vector>

inline constexpr const char* kClipDocumentFileName = "mirel-clip.txt";

// The name a keyframe mask is written under: its frame number with at least six digits.
std::string KeyframeFileName(long long number);

// The mask files of a keyframe folder by frame number: every file named by a number (leading
// zeros optional) with an image extension; hidden files and the document's text file are passed
// over. Messages begin with role and the folder ("KEYFRAMES 'f'"), the file in question named.
bool ListKeyframeFiles(const std::string& folder, const std::string& role,
                       std::map<long long, std::string>& files, std::string& error);

// What the masks must fit: the clip's frame numbers and size.
struct KeyframeFrames
{
    int firstNumber = 1;
    int count = 0;
    cv::Size size;
};

struct KeyframeMask
{
    int index = 0;  // in the clip, from 0
    int number = 0; // its frame number
    std::string path;
    cv::Mat mask; // CV_8UC3, BGR, of the clip's frame size
};

// Reads the listed masks (ListKeyframeFiles) and checks each against the clip: a frame the clip
// has, its frames' size. Messages begin with role and the mask's file ("KEYFRAME 'f/000120.png'").
bool ReadKeyframeMasks(const std::map<long long, std::string>& files, const KeyframeFrames& clip,
                       const std::string& role, std::vector<KeyframeMask>& masks,
                       std::string& error);

struct ClipDocumentHeader
{
    // The clip, as found: where it was when saved, else the same place relative to the document
    // (both moved together). When neither is there, the saved path and clipFound false.
    std::string clip;
    bool clipFound = false;
    long long lastFrame = 1; // a frame number
};

// Reads folder's mirel-clip.txt. False, with a one-line message naming the file, for a folder
// without one, or a file that is not a clip document.
bool ReadClipDocumentHeader(const std::string& folder, ClipDocumentHeader& header,
                            std::string& error);

// Writes the document into folder (made when missing): every mask by its frame number, then the
// text file, each through a temporary file and a rename; masks of frames no longer keyframes are
// removed once the rest is written. A failure leaves each file either old or new and says which
// file failed.
bool WriteClipDocument(const std::string& folder, const std::string& clip, long long lastFrame,
                       const std::map<long long, cv::Mat>& masks, std::string& error);
