#pragma once
// The undo and redo lists of the colour-mask edits, one entry per step: a whole stroke or eraser
// drag, a loaded mask. The view owns one and calls it with its colour mask as the target.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"

// Operations recorded by any history since the program started; never lowered or reset.
extern int g_nCommandCount;

// Where the line "Create %d Command\n" of each recorded operation goes. Process-wide; the
// default (an empty function) drops the line.
using DebugOutputSink = std::function<void(const char*)>;
void SetDebugOutputSink(DebugOutputSink sink);

class COperationHistory
{
public:
    using OpList = std::list<std::unique_ptr<CImageOp>>;

    // Most applied steps kept; a new step beyond it destroys the oldest, with all it holds.
    static constexpr std::size_t kMaxUndo = 1000;

    COperationHistory() = default;
    COperationHistory(const COperationHistory&) = delete;
    COperationHistory& operator=(const COperationHistory&) = delete;
    ~COperationHistory() { ClearHistory(); }

    // Called after a successful Undo or Redo, and only then: the owner recomposes its canvas.
    void SetRecompose(std::function<void()> recompose);

    // Applies `op` to the target and records it as the newest step. An operation whose Apply
    // fails is destroyed and not recorded. Returns the result of Apply.
    int ApplyOperation(std::unique_ptr<CImageOp> op, cv::Mat& target);
    // Records an operation that its owner applied itself, as the newest step: a stroke or an
    // erase, painted while its drag went on. The redo list is left as it is; beyond kMaxUndo
    // steps the oldest is destroyed.
    void RecordApplied(std::unique_ptr<CImageOp> op);
    // Undoes the newest applied operation and moves it to the redo list.
    void OnUndo(cv::Mat& target);
    // Redoes the most recently undone operation and moves it to the undo list (no cap here).
    void OnRedo(cv::Mat& target);
    // Destroys every operation of both lists.
    void ClearHistory();

    // The clean state is the target as its owner last saved or loaded it. MarkClean makes the
    // present state the clean one; IsClean says whether undo and redo have brought the target
    // back to it. The clean state can be lost for good: an operation applied after undoing past
    // it, the oldest operation dropped while the clean state lay before it, ClearHistory.
    void MarkClean() { m_cleanDepth = m_undoList.size(); }
    bool IsClean() const { return m_cleanDepth && *m_cleanDepth == m_undoList.size(); }

    bool CanUndo() const { return !m_undoList.empty(); }
    bool CanRedo() const { return !m_redoList.empty(); }
    // The Edit menu's texts: "Undo Stroke", "Redo Erase", "Undo Load Scribbles"; plain "Undo" or
    // "Redo" when there is no such step.
    std::string GetUndoText() const;
    std::string GetRedoText() const;
    // Oldest first, newest last; the redo list has the most recently undone last.
    const OpList& GetUndoList() const { return m_undoList; }
    const OpList& GetRedoList() const { return m_redoList; }

    // Trades steps and clean state with other (the history of another image of the same size,
    // a clip's other keyframe); each keeps its own recompose callback, which is its owner's.
    void SwapSteps(COperationHistory& other)
    {
        m_undoList.swap(other.m_undoList);
        m_redoList.swap(other.m_redoList);
        std::swap(m_cleanDepth, other.m_cleanDepth);
    }

private:
    OpList m_undoList;
    OpList m_redoList;
    std::function<void()> m_recompose;
    // Length of the undo list in the clean state; none once that state cannot come back. The
    // undo list followed by the reversed redo list is one sequence that only ever grows at the
    // boundary between them, so the length alone names the state.
    std::optional<std::size_t> m_cleanDepth = 0;
};
