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

int COperationHistory::ApplyOperation(std::unique_ptr<CImageOp> op, cv::Mat& target,
                                      const void* params, const cv::Mat* source)
{
    if (!op)
        return 0;
    const int result = op->Apply(target, params, source);
    if (result == 0)
        return 0;

    m_undoList.push_back(std::move(op));
    if (m_undoList.size() > kMaxUndo)
        m_undoList.pop_front();

    ++g_nCommandCount;
    if (const DebugOutputSink& sink = Sink())
    {
        char line[48];
        std::snprintf(line, sizeof line, "Create %d Command\n", g_nCommandCount);
        sink(line);
    }
    return result;
}

void COperationHistory::OnUndo(cv::Mat& target)
{
    if (m_undoList.empty())
        return;
    std::unique_ptr<CImageOp> op = std::move(m_undoList.back());
    m_undoList.pop_back();
    if (op->Undo(target) == 0)
        return;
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
        return;
    m_undoList.push_back(std::move(op));
    if (m_recompose)
        m_recompose();
}

void COperationHistory::ClearHistory()
{
    // Oldest first in each list, the undo list before the redo list.
    while (!m_undoList.empty())
        m_undoList.pop_front();
    while (!m_redoList.empty())
        m_redoList.pop_front();
}
