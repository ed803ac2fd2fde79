// The toolbar commands: tools, solves, the colour dialog, the mask view and the image saves.

#include <algorithm>
#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "operations/ReplaceOp.h"
#include "view/BrushSizes.h"
#include "view/MirelView.h"
#include "view/StatusTexts.h"
#include "view/ViewScopes.h"

namespace
{
constexpr const char* kCustomColourSection = "Custom Color";
constexpr Colour kWhite{255, 255, 255};
// The tool, its sizes and the colour, kept for the next start.
constexpr const char* kToolSection = "Tools";
constexpr const char* kBrushEntry = "Brush";
constexpr const char* kLineSizeEntry = "LineSize";
constexpr const char* kEraserSizeEntry = "EraserSize";
constexpr const char* kColourEntry = "Colour";

std::string CustomColourEntry(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%d", "Color", index);
    return name;
}
} // namespace

void CMirelView::SelectTool(int brush)
{
    m_nMouseMode = kModeDraw;
    m_nBrush = brush;
    // One tool at a time: Colorize a Rectangle is one too.
    m_bSelectArmed = 0;
    if (brush > 0)
        m_nLineSize = brush;
    else if (brush < 0)
        m_nEraserSize = -brush;
    KeepTool();
}

void CMirelView::ReadToolSettings()
{
    m_nLineSize = std::clamp(m_platform.GetProfileInt(kToolSection, kLineSizeEntry, m_nLineSize),
                             kSmallestBrush, kLargestBrush);
    m_nEraserSize =
        std::clamp(m_platform.GetProfileInt(kToolSection, kEraserSizeEntry, m_nEraserSize),
                   kSmallestBrush, kLargestBrush);
    // The line or the eraser; the other tools need an image, and a start opens none.
    const int brush = m_platform.GetProfileInt(kToolSection, kBrushEntry, m_nBrush);
    m_nBrush = brush < 0 ? -m_nEraserSize : m_nLineSize;
    const int colour =
        m_platform.GetProfileInt(kToolSection, kColourEntry, static_cast<int>(m_crColor.Stored()));
    if (Colour::IsStored(colour))
        m_crColor = ScribbleColour(Colour::FromStored(static_cast<std::uint32_t>(colour)));
}

void CMirelView::KeepTool()
{
    m_platform.WriteProfileInt(kToolSection, kBrushEntry, m_nBrush);
    m_platform.WriteProfileInt(kToolSection, kLineSizeEntry, m_nLineSize);
    m_platform.WriteProfileInt(kToolSection, kEraserSizeEntry, m_nEraserSize);
}

void CMirelView::OnToolBrush()
{
    SelectTool(m_nLineSize);
}

void CMirelView::OnToolEraser()
{
    SelectTool(-m_nEraserSize);
}

void CMirelView::OnToolPicker()
{
    m_nMouseMode = kModePick;
    m_nBrush = 0;
    m_bSelectArmed = 0;
}

bool CMirelView::HasBrush() const
{
    return m_nBrush != 0 && m_nMouseMode == kModeDraw && !m_bSelectArmed;
}

void CMirelView::OnBrushLarger()
{
    if (HasBrush())
        SelectTool(m_nBrush > 0 ? LargerBrush(m_nBrush) : -LargerBrush(-m_nBrush));
}

void CMirelView::OnBrushSmaller()
{
    if (HasBrush())
        SelectTool(m_nBrush > 0 ? SmallerBrush(m_nBrush) : -SmallerBrush(-m_nBrush));
}

void CMirelView::OnLine1()
{
    SelectTool(1);
}
void CMirelView::OnLine2()
{
    SelectTool(2);
}
void CMirelView::OnLine3()
{
    SelectTool(3);
}
void CMirelView::OnLine7()
{
    SelectTool(7);
}
void CMirelView::OnEraser1()
{
    SelectTool(-1);
}
void CMirelView::OnEraser3()
{
    SelectTool(-3);
}
void CMirelView::OnEraser5()
{
    SelectTool(-5);
}
void CMirelView::OnEraser9()
{
    SelectTool(-9);
}

void CMirelView::OnClearScribbles()
{
    if (!m_session.IsOpen() || !m_session.HasScribbles())
        return;
    // One step, as a loaded mask is: Undo brings the scribbles back.
    const cv::Mat black = cv::Mat::zeros(m_session.Scribble().size(), m_session.Scribble().type());
    ApplyOperation(std::make_unique<CReplaceOp>(black, "Clear Scribbles"));
    // The cleared mask is the clean one again when that was empty too.
    m_session.MarkCleanIfCleanWasBlank();
    ComposeCanvas(true);
}

void CMirelView::OnToggleMask()
{
    if (!m_session.IsOpen())
        return;
    m_bMaskOnly = 1 - m_bMaskOnly;
    ComposeCanvas(true);
}

void CMirelView::OnPalette()
{
    CPlatformServices& services = m_platform;
    Colour custom[16];
    for (int i = 0; i < 16; ++i)
        custom[i] = Colour::FromStored(static_cast<std::uint32_t>(services.GetProfileInt(
            kCustomColourSection, CustomColourEntry(i), static_cast<int>(kWhite.Stored()))));
    Colour colour = m_crColor;
    if (!services.Dialogs().ChooseColor(&colour, custom))
        return;
    SetCurrentColour(colour);
    for (int i = 0; i < 16; ++i)
        services.WriteProfileInt(kCustomColourSection, CustomColourEntry(i),
                                 static_cast<int>(custom[i].Stored()));
}

void CMirelView::OnSaveResult()
{
    if (!m_session.IsOpen() || !m_session.HasResult() || IsCommandSolving())
        return;
    if (!m_session.IsResultFinal() && !m_session.HasScribbles())
    {
        // The full run it would take has nothing to colourise.
        m_strStatus = PaintFirstText().toStdString();
        return;
    }
    std::string path;
    const QString offered =
        QFileInfo(QFile::decodeName(m_session.Path().c_str())).completeBaseName() +
        QStringLiteral("-colorized.png");
    if (!m_platform.Dialogs().GetSaveFileName(
            {FileKind::Result, "png", QFile::encodeName(offered).toStdString(), m_session.Folder()},
            &path))
        return;
    if (m_session.IsResultFinal())
    {
        SaveResultTo(path);
        return;
    }
    // A preview, or a result of older scribbles: the file gets the full run of the scribbles as
    // they are now, with its progress and Cancel, once it has run.
    m_strSaveAfterRun = path;
    RequestSolve(SolveKind::Full);
}

void CMirelView::OnSaveScribbled()
{
    if (!m_session.IsOpen())
        return;
    std::string path;
    if (!m_platform.Dialogs().GetSaveFileName(
            {FileKind::Scribbled, "jpg", "Scribble.jpg", m_session.Folder()}, &path))
        return;
    SaveScribbledTo(path);
}

bool CMirelView::SaveResultTo(const std::string& path)
{
    if (!m_session.IsOpen())
    {
        ShowSaveError(tr("colorized image"), path, tr("no image is open").toStdString());
        return false;
    }
    if (!m_session.HasResult())
    {
        ShowSaveError(tr("colorized image"), path,
                      tr("the image has not been colorized yet").toStdString());
        return false;
    }
    std::string reason;
    if (!WriteImageFile(path, m_session.Result(), &reason))
    {
        ShowSaveError(tr("colorized image"), path, reason);
        return false;
    }
    return true;
}

bool CMirelView::SaveScribbledTo(const std::string& path)
{
    if (!m_session.IsOpen())
    {
        ShowSaveError(tr("scribbled image"), path, tr("no image is open").toStdString());
        return false;
    }
    // Scribbles whose grey value is 0 stay grey, as on the canvas.
    cv::cvtColor(m_session.Scribble(), m_session.WorkMask(), cv::COLOR_BGR2GRAY);
    m_session.Scribble().copyTo(m_session.Grey3(), m_session.WorkMask());
    std::string reason;
    const bool written = WriteImageFile(path, m_session.Grey3(), &reason);
    const cv::Mat planes[] = {m_session.Grey(), m_session.Grey(), m_session.Grey()};
    cv::merge(planes, 3, m_session.Grey3());
    if (!written)
        ShowSaveError(tr("scribbled image"), path, reason);
    return written;
}
