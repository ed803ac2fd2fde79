#include "tests/support/RecordingDC.h"

const CDrawRecord::TextOutCall* CDrawRecord::LastTextAt(int x, int y) const
{
    for (auto it = textOuts.rbegin(); it != textOuts.rend(); ++it)
        if (it->x == x && it->y == y)
            return &*it;
    return nullptr;
}

void CDrawRecord::Clear()
{
    textOuts.clear();
    rectangles.clear();
}

std::ostream& operator<<(std::ostream& out, const CDrawRecord::TextOutCall& call)
{
    return out << "TextOut(" << call.x << ", " << call.y << ", \"" << call.text << "\")";
}

std::ostream& operator<<(std::ostream& out, const CDrawRecord::RectangleCall& call)
{
    return out << "Rectangle(" << call.left << ", " << call.top << ", " << call.right << ", "
               << call.bottom << ") pen 0x" << std::hex << call.penColour << std::dec << " width "
               << call.penWidth << " brush 0x" << std::hex << call.brushColour << std::dec;
}

CRecordingDC::~CRecordingDC()
{
    if (m_pReleased)
        ++*m_pReleased;
}

void CRecordingDC::TextOut(int x, int y, const std::string& text)
{
    m_record.textOuts.push_back({x, y, text});
}

void CRecordingDC::SelectSolidPen(COLORREF colour, int width)
{
    m_crPen = colour;
    m_nPenWidth = width;
}

void CRecordingDC::SelectSolidBrush(COLORREF colour)
{
    m_crBrush = colour;
}

void CRecordingDC::Rectangle(int left, int top, int right, int bottom)
{
    m_record.rectangles.push_back({left, top, right, bottom, m_crPen, m_nPenWidth, m_crBrush});
}
