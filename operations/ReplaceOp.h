#pragma once
// Replaces the whole colour mask by another picture of its size, as loading a mask file or
// clearing the scribbles does, keeping what it replaced so that the step can be undone and
// redone like any edit.

#include "operations/ImageOp.h"

class CReplaceOp final : public CImageOp
{
public:
    // The source is borrowed until Apply, which copies what it needs of it. `name` is the step's
    // name in the Edit menu (a string that lives as long as the program).
    explicit CReplaceOp(const cv::Mat& source, const char* name = "Load Scribbles");

    // Copies the source (8-bit BGR, the target's size) into the BGR target, saving the part of
    // the target that changes. Returns 0, changing nothing, for a source of another size or
    // type, or a replacement already applied.
    int Apply(cv::Mat& target) override;
    // Writes the saved part back. Returns 0, changing nothing, when the target is not the one
    // the replacement was made in (too small for the saved part, or of another type).
    int Undo(cv::Mat& target) override;
    // Writes the replacing part again; the same checks as Undo.
    int Redo(cv::Mat& target) override;
    const char* GetName() const override { return m_pName; }

    // The smallest rectangle that holds every changed pixel; empty when nothing changed.
    const cv::Rect& GetChangedRect() const { return m_rcChanged; }

private:
    bool Fits(const cv::Mat& target) const;
    // Writes one of the saved parts into the changed rectangle of the target.
    void Put(const cv::Mat& part, cv::Mat& target) const;

    const cv::Mat* m_pSource; // until Apply
    const char* m_pName;
    cv::Rect m_rcChanged;
    cv::Mat m_before; // the target's pixels of m_rcChanged before the replacement
    cv::Mat m_after;  // the source's pixels of m_rcChanged
};
