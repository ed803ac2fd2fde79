#include "operations/OperationHistory.h"

#include <cstdio>
#include <utility>

int g_nCommandCount = 0;

namespace
{

DebugOutputSink& Sink()
{
    static DebugOutputSink sink;
    return sink;
}

} // namespace

void SetDebugOutputSink(DebugOutputSink sink)
{
    Sink() = std::move(sink);
}

void COperationHistory::SetRecompose(std::function<void()> recompose)
{
    m_recompose = std::move(recompose);
}

int COperationHistory::ApplyOperation(std::unique_ptr<CImageOp> op, cv::Mat& target)
{
    if (!op)
        return 0;
    const int result = op->Apply(target);
    if (result == 0)
        return 0;
    RecordApplied(std::move(op));
    return result;
}

void COperationHistory::RecordApplied(std::unique_ptr<CImageOp> op)
{
    if (!op)
        return;
    // Recorded after undoing past the clean state, the operation stands where that state's
    // own operations were.
    if (m_cleanDepth && m_undoList.size() < *m_cleanDepth)
        m_cleanDepth.reset();
    m_undoList.push_back(std::move(op));
    if (m_undoList.size() > kMaxUndo)
    {
        m_undoList.pop_front();
        // The dropped operation's change can no longer be undone; a clean state before it is
        // gone, one after it lies one step closer to the start.
        if (m_cleanDepth && (*m_cleanDepth)-- == 0)
            m_cleanDepth.reset();
    }

    ++g_nCommandCount;
    if (const DebugOutputSink& sink = Sink())
    {
        char line[48];
        std::snprintf(line, sizeof line, "Create %d Command\n", g_nCommandCount);
        sink(line);
    }
}

void COperationHistory::OnUndo(cv::Mat& target)
{
    if (m_undoList.empty())
        return;
    std::unique_ptr<CImageOp> op = std::move(m_undoList.back());
    m_undoList.pop_back();
    if (op->Undo(target) == 0)
    {
        // The operation is gone with its change still in the target, which is now in none of
        // the states the lists can lead back to.
        m_cleanDepth.reset();
        return;
    }
    m_redoList.push_back(std::move(op));
    if (m_recompose)
        m_recompose();
}

void COperationHistory::OnRedo(cv::Mat& target)
{
    if (m_redoList.empty())
        return;
    std::unique_ptr<CImageOp> op = std::move(m_redoList.back());
    m_redoList.pop_back();
    if (op->Redo(target) == 0)
    {
        // Gone without a change: only the states that held it are lost.
        if (m_cleanDepth && *m_cleanDepth > m_undoList.size())
            m_cleanDepth.reset();
        return;
    }
    m_undoList.push_back(std::move(op));
    if (m_recompose)
        m_recompose();
}

std::string COperationHistory::GetUndoText() const
{
    return m_undoList.empty() ? "Undo" : std::string("Undo ") + m_undoList.back()->GetName();
}

std::string COperationHistory::GetRedoText() const
{
    return m_redoList.empty() ? "Redo" : std::string("Redo ") + m_redoList.back()->GetName();
}

void COperationHistory::ClearHistory()
{
    // Oldest first in each list, the undo list before the redo list.
    while (!m_undoList.empty())
        m_undoList.pop_front();
    while (!m_redoList.empty())
        m_redoList.pop_front();
    m_cleanDepth.reset();
}
