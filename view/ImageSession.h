#pragma once
// One piece of work on one photo: the loaded image and its grey forms, the colour mask with its
// undo and redo lists and their clean state, the step a drag is painting, and the result with the
// chroma that composed it. No Qt and no pictures: the canvas and the panes are the view's. A clip
// holds one of these per keyframe.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "operations/EraseOp.h"
#include "operations/OperationHistory.h"
#include "operations/StrokeOp.h"

class CImageSession
{
public:
    CImageSession() = default;
    CImageSession(const CImageSession&) = delete;
    CImageSession& operator=(const CImageSession&) = delete;

    // Starts the work on `photo` (8-bit BGR, as read) from the file `path` in `folder`: its grey
    // forms, an empty mask that is the clean state, a black result (saves and picks may read it
    // before the first run) and no history.
    void Open(const cv::Mat& photo, std::string path, std::string folder);
    // Throws the work away: images, history, the open step, the result and its count.
    void Close();
    // Trades the whole work with other (a clip's frame shown for another), but the history's
    // recompose callback, which stays with each. Neither may have a step open.
    void SwapWith(CImageSession& other);
    bool IsOpen() const { return m_bOpen; }

    int Width() const { return m_original.cols; }
    int Height() const { return m_original.rows; }
    cv::Size Size() const { return m_original.size(); }
    // The photo's file and folder (absolute); empty while none is open.
    const std::string& Path() const { return m_strPath; }
    const std::string& Folder() const { return m_strFolder; }

    // The loaded photo (BGR), its grey level in one and in three channels, the colour mask
    // (scribble colours on black) and the one-channel scratch image lent to the edits. The view
    // renders and edits them in place.
    const cv::Mat& Original() const { return m_original; }
    const cv::Mat& Grey() const { return m_grey; }
    const cv::Mat& Grey3() const { return m_grey3; }
    const cv::Mat& Scribble() const { return m_scribble; }
    const cv::Mat& WorkMask() const { return m_workMask; }
    cv::Mat& Scribble() { return m_scribble; }
    cv::Mat& WorkMask() { return m_workMask; }
    cv::Mat& Grey3() { return m_grey3; }

    // --- The history of the mask ----------------------------------------------------------------
    // Called after an undo or redo changed the mask (the canvas is composed again).
    void SetRecompose(std::function<void()> recompose)
    {
        m_history.SetRecompose(std::move(recompose));
    }
    const COperationHistory& History() const { return m_history; }
    // Applies `op` to the mask and records it as one step, after the open step.
    void ApplyOperation(std::unique_ptr<CImageOp> op);
    // Undo and Redo wait while a step is open: they never take half a stroke.
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // The Edit menu's texts: "Undo Stroke", "Redo Erase"; plain "Undo" and "Redo" with none.
    std::string UndoText() const;
    std::string RedoText() const;
    // Destroys every step, also the open one.
    void ClearHistory();
    // The mask as it is becomes the clean state.
    void MarkClean();
    // A cleared mask is the clean state again when that was blank too.
    void MarkCleanIfCleanWasBlank();
    // The mask differs from its clean state (or a step is open).
    bool IsModified() const { return m_bOpen && (!m_history.IsClean() || HasOpenStep()); }
    // Whether the mask holds any scribble pixel. Cheap while the mask stays as it is: the answer
    // is kept until the next edit.
    bool HasScribbles() const;
    // Counts the changes of the mask; results remember the count they were run at.
    std::uint64_t EditCount() const { return m_nEdit; }
    void NoteEdit() { ++m_nEdit; }

    // --- The step a drag is painting: at most one, a stroke or an erase -------------------------
    CStrokeOp* OpenStroke() const { return m_pOpenStroke.get(); }
    CEraseOp* OpenErase() const { return m_pOpenErase.get(); }
    bool HasOpenStep() const { return m_pOpenStroke || m_pOpenErase; }
    // Applies `first` to the mask and keeps it open, after recording the step open before.
    // False, keeping nothing, when the edit refuses to apply.
    bool BeginStroke(std::unique_ptr<CStrokeOp> first);
    bool BeginErase(std::unique_ptr<CEraseOp> first);
    // Records the open step, if any, as one step of the history.
    void EndOpenStep();

    // --- The result -----------------------------------------------------------------------------
    // The colourised result (black until the first run) and the chroma (Cb, Cr) that composed it.
    const cv::Mat& Result() const { return m_result; }
    const cv::Mat& ResultChroma() const { return m_resultChroma; }
    // The result holds a run of this photo.
    bool HasResult() const { return m_bHasResult; }
    // Takes a run's result of the mask at edit count `edit`. A whole-image run at `scale` (1 or
    // 4) sets what the result is, a live preview or not; a rectangle (scale 0) refines the result
    // it lies in and keeps what that was.
    void TakeResult(cv::Mat result, cv::Mat chroma, std::uint64_t edit, int scale, bool preview);
    // The scale of the last whole-image run: 0 none, 1 full, 4 fast.
    int SolveScale() const { return m_nSolveScale; }
    bool IsPreviewResult() const { return m_bPreviewResult; }
    // The scribbles changed after the run that made the result.
    bool IsResultOutOfDate() const { return m_nResultEdit != m_nEdit; }
    // The result is a run the user asked for, of the scribbles as they are.
    bool IsResultFinal() const { return m_bHasResult && !m_bPreviewResult && !IsResultOutOfDate(); }

private:
    bool m_bOpen = false;
    std::string m_strPath;
    std::string m_strFolder;
    cv::Mat m_original;
    cv::Mat m_grey;
    cv::Mat m_grey3;
    cv::Mat m_scribble;
    cv::Mat m_workMask;
    cv::Mat m_result;
    cv::Mat m_resultChroma;
    COperationHistory m_history;
    std::unique_ptr<CStrokeOp> m_pOpenStroke;
    std::unique_ptr<CEraseOp> m_pOpenErase;
    bool m_bCleanMaskBlank = false; // the clean state of the mask is all black
    // HasScribbles' answer and the edit count it holds for; none after an open.
    mutable std::optional<std::uint64_t> m_scribblesCheckedAt;
    mutable bool m_bHasScribbles = false;
    std::uint64_t m_nEdit = 0;
    std::uint64_t m_nResultEdit = 0;
    bool m_bHasResult = false;
    bool m_bPreviewResult = false;
    int m_nSolveScale = 0;
};
