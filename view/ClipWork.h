#pragma once
// A clip open in the workbench: its frames, read on demand; one image session per keyframe (a
// frame with scribbles), each with its own mask and undo history; the clip document the
// scribbles were opened from or saved to. The frame shown is the view's own session; the other
// keyframes' sessions wait here, and a keyframe opened from a document but not yet visited is
// only its mask. Stepping keeps the view's zoom and place. A frame without scribbles shows the
// clip's live preview from the keyframes around it (CClipPreviewJob), a fast form first.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include "engine/clip/ClipColorizer.h"
#include "imageio/ClipFrameSource.h"
#include "view/ClipJobs.h"
#include "view/ImageSession.h"

class CMirelView;
class CPlatformServices;

class CClipWork : public QObject
{
    Q_OBJECT
public:
    CClipWork(CMirelView& view, CPlatformServices& platform, QObject* parent = nullptr);
    ~CClipWork() override;

    // A clip (a video, a folder of numbered frames, a pattern) or a clip document (its folder or
    // its mirel-clip.txt). A document whose clip has moved asks for the clip. Changed scribbles
    // of the clip open before are asked about first. False, with a message shown, when nothing
    // was opened (the clip open before stays).
    bool Open(const std::string& path);
    // Whether path is a clip document or a clip rather than a photo: a folder, a pattern, a
    // video file, or a mirel-clip.txt.
    static bool IsClipPath(const std::string& path);
    // Asks about changed scribbles of any keyframe, then closes the clip (the view's image too).
    // False when the user kept them.
    bool Close();
    // Changed scribbles of any keyframe: asks whether to save them; false when the user cancelled
    // or the save did not happen. True at once without a clip or changes.
    bool MayDiscardChanges(const QString& question);
    bool IsOpen() const { return m_frames != nullptr; }

    int FrameCount() const;
    int FirstNumber() const;
    double FramesPerSecond() const;
    int CurrentFrame() const { return m_nCurrent; }
    const std::string& ClipPath() const { return m_strClip; }
    // The document folder; empty before the first save of a clip opened without one.
    const std::string& DocumentPath() const { return m_strDocument; }
    // Shows frame index: the view takes its keyframe's session or a new one on the frame.
    bool StepTo(int index, bool scrubbing = false);
    // The frames with scribbles, sorted.
    QVector<int> Keyframes() const;
    // Any keyframe's scribbles differ from what was opened or saved last.
    bool IsModified() const;
    // Writes the clip document into folder (its masks, the text file naming the clip and the
    // frame shown); the scribbles are then unchanged. A failure is shown and changes nothing.
    bool SaveDocument(const std::string& folder);
    // Save Scribbles: to the document folder, asking for one the first time.
    bool Save();
    bool SaveAs();
    // Every keyframe's mask, for a run.
    std::vector<ClipKeyframe> KeyframeMasks() const;
    std::shared_ptr<CClipFrameSource> Frames() const { return m_frames; }
    // The clip's live colours of the frame shown again (after a scrub, which shows the fast
    // form only).
    void RefreshPreview() { StartPreview(false); }

signals:
    void ClipOpened();
    void ClipClosed();
    void KeyframesChanged(const QVector<int>& keyframes);
    void FrameShown(int index);
    void ModifiedChanged(bool modified);

private:
    // The view's session changed (a stroke, an undo, a clear): its frame may have become a
    // keyframe or stopped being one; the preview of a frame without scribbles.
    void OnViewChanged();
    void StartPreview(bool scrubbing);
    void RetirePreview();
    void OnPreviewReady(int index, bool full);
    void Announce();
    // The clip document of folder read into keyframes (after the clip is open).
    bool ReadDocumentMasks(const std::string& folder, long long lastFrame);
    void Reset();

    CMirelView& m_view;
    CPlatformServices& m_platform;
    std::shared_ptr<CClipFrameSource> m_frames;
    std::string m_strClip;
    std::string m_strDocument;
    int m_nCurrent = 0;
    // Keyframes not shown: visited ones keep their whole session, others only their mask.
    std::map<int, std::unique_ptr<CImageSession>> m_sessions;
    std::map<int, cv::Mat> m_unvisited;
    std::unique_ptr<CClipPreviewJob> m_preview;
    // Previews of frames left, cancelled, until their threads end.
    std::vector<std::unique_ptr<CClipPreviewJob>> m_retired;
    QVector<int> m_announcedKeyframes;
    bool m_bAnnouncedModified = false;
};
