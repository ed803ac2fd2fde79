#pragma once
// A device context that draws nothing and records what it is asked to draw, for checking a
// view's OnDraw or its immediate drawing without looking at pixels.
//
//     CDrawRecord record;
//     { CRecordingDC dc(record); view.OnDraw(dc); }
//     EXPECT_EQ(record.textOuts.at(0), (CDrawRecord::TextOutCall{0, 0, "Zoom Ratio 100%"}));

#include <ostream>
#include <string>
#include <vector>

#include "platform/FrameworkServices.h"

struct CDrawRecord
{
    struct TextOutCall
    {
        int x, y;
        std::string text;
        bool operator==(const TextOutCall& other) const
        {
            return x == other.x && y == other.y && text == other.text;
        }
    };
    // A rectangle with the pen and brush selected when it was drawn.
    struct RectangleCall
    {
        int left, top, right, bottom;
        COLORREF penColour;
        int penWidth;
        COLORREF brushColour;
        bool operator==(const RectangleCall& other) const
        {
            return left == other.left && top == other.top && right == other.right &&
                   bottom == other.bottom && penColour == other.penColour &&
                   penWidth == other.penWidth && brushColour == other.brushColour;
        }
    };

    std::vector<TextOutCall> textOuts;
    std::vector<RectangleCall> rectangles;

    // The text drawn at (x, y) last, or nullptr.
    const TextOutCall* LastTextAt(int x, int y) const;
    void Clear();
};

std::ostream& operator<<(std::ostream& out, const CDrawRecord::TextOutCall& call);
std::ostream& operator<<(std::ostream& out, const CDrawRecord::RectangleCall& call);

// Defaults as in a fresh device context: black pen of width 1, white brush.
class CRecordingDC : public CDC
{
public:
    // released, when given, is counted up when the context is destroyed.
    explicit CRecordingDC(CDrawRecord& record, int* released = nullptr)
        : m_record(record), m_pReleased(released)
    {
    }
    ~CRecordingDC() override;
    CRecordingDC(const CRecordingDC&) = delete;
    CRecordingDC& operator=(const CRecordingDC&) = delete;

    void TextOut(int x, int y, const std::string& text) override;
    void SelectSolidPen(COLORREF colour, int width) override;
    void SelectSolidBrush(COLORREF colour) override;
    void Rectangle(int left, int top, int right, int bottom) override;

private:
    CDrawRecord& m_record;
    int* m_pReleased;
    COLORREF m_crPen = 0;
    int m_nPenWidth = 1;
    COLORREF m_crBrush = 0xFFFFFF;
};
