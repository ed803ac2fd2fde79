// The toolbar commands: tools, solves, the colour dialog, the mask view and the image saves.

#include <algorithm>
#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "operations/ReplaceOp.h"
#include "view/BrushSizes.h"
#include "view/ChangeScope.h"
#include "view/MirelView.h"
#include "view/StatusTexts.h"

namespace
{
constexpr const char* kCustomColourSection = "Custom Color";
constexpr Colour kWhite{255, 255, 255};
// The tool and its sizes, kept for the next start.
constexpr const char* kToolSection = "Tools";
constexpr const char* kBrushEntry = "Brush";
constexpr const char* kLineSizeEntry = "LineSize";
constexpr const char* kEraserSizeEntry = "EraserSize";

std::string CustomColourEntry(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%d", "Color", index);
    return name;
}
} // namespace

void CMirelView::SelectTool(CanvasTool tool)
{
    // One tool at a time: Colorize a Rectangle is one too.
    m_tool = tool;
    if (tool.kind == Tool::Line)
        m_nLineSize = tool.size;
    else if (tool.kind == Tool::Eraser)
        m_nEraserSize = tool.size;
    if (tool.IsBrush())
        KeepTool();
}

void CMirelView::EndZoomOrPickTool()
{
    if (m_tool.Zooms() || m_tool.kind == Tool::Picker)
        m_tool = CanvasTool::Of(Tool::None);
}

void CMirelView::ReadToolSettings()
{
    m_nLineSize = std::clamp(m_platform.GetProfileInt(kToolSection, kLineSizeEntry, m_nLineSize),
                             kSmallestBrush, kLargestBrush);
    m_nEraserSize =
        std::clamp(m_platform.GetProfileInt(kToolSection, kEraserSizeEntry, m_nEraserSize),
                   kSmallestBrush, kLargestBrush);
    // The line or the eraser; the other tools need an image, and a start opens none.
    const int brush = m_platform.GetProfileInt(kToolSection, kBrushEntry, m_tool.Stored());
    m_tool = brush < 0 ? CanvasTool::Eraser(m_nEraserSize) : CanvasTool::Line(m_nLineSize);
}

void CMirelView::KeepTool()
{
    m_platform.WriteProfileInt(kToolSection, kBrushEntry, m_tool.Stored());
    m_platform.WriteProfileInt(kToolSection, kLineSizeEntry, m_nLineSize);
    m_platform.WriteProfileInt(kToolSection, kEraserSizeEntry, m_nEraserSize);
}

void CMirelView::OnToolBrush()
{
    SelectTool(CanvasTool::Line(m_nLineSize));
}

void CMirelView::OnToolEraser()
{
    SelectTool(CanvasTool::Eraser(m_nEraserSize));
}

void CMirelView::OnToolPicker()
{
    SelectTool(CanvasTool::Of(Tool::Picker));
}

void CMirelView::OnBrushLarger()
{
    if (m_tool.IsBrush())
        SelectTool(CanvasTool{m_tool.kind, LargerBrush(m_tool.size)});
}

void CMirelView::OnBrushSmaller()
{
    if (m_tool.IsBrush())
        SelectTool(CanvasTool{m_tool.kind, SmallerBrush(m_tool.size)});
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
    Colour colour = m_swatches.Current();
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
