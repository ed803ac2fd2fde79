// The image windows, the canvas picture and the colour mask's file routines.

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "operations/ReplaceOp.h"
#include "shell/services/CommandIds.h"
#include "view/DisplayLayout.h"
#include "view/MirelView.h"

void CMirelView::CreateWindows()
{
    CreateWorkImages();
    m_szWindow = {kOriginalWindow, kCanvasWindow, kResultWindow};
    CImageWindows& windows = Services().ImageWindows();
    for (const std::string& name : m_szWindow)
        windows.NamedWindow(name, 1);
    LayoutWindows();
}

void CMirelView::LayoutWindows()
{
    CFrameworkServices& services = Services();
    CImageWindows& windows = services.ImageWindows();
    const WindowPlaces places =
        PlaceImageWindows(services.GetScreenWidth(), m_nDispWidth, m_nDispHeight);
    windows.ResizeWindow(m_szWindow[2], m_nDispWidth, m_nDispHeight);
    windows.MoveWindow(m_szWindow[0], places.original.x, places.original.y);
    windows.MoveWindow(m_szWindow[2], places.result.x, places.result.y);
    windows.MoveWindow(m_szWindow[1], places.canvas.x, places.canvas.y);

    const CRect client = services.GetViewClientRect();
    const std::intptr_t addWidth = m_nDispWidth - client.Width();
    const std::intptr_t addHeight = m_nDispHeight - client.Height();
    services.SendToMainFrame(WM_FIT_FRAME, static_cast<std::uintptr_t>(addWidth), addHeight);
}

void CMirelView::ComposeCanvas(bool rerender)
{
    if (!m_bImageOpen)
        return;
    if (rerender)
    {
        m_zoomOp.SetSource(&m_pScribble);
        m_zoomOp.Redo(m_pDispScribble);
    }
    if (m_bMaskOnly)
    {
        m_pDispScribble.copyTo(m_pDispCanvas);
    }
    else
    {
        m_pDispGrey.copyTo(m_pDispCanvas);
        cv::cvtColor(m_pDispScribble, m_pDispMask, cv::COLOR_BGR2GRAY);
        m_pDispScribble.copyTo(m_pDispCanvas, m_pDispMask);
    }
    if (rerender)
        ShowCanvas();
}

void CMirelView::ShowCanvas()
{
    if (!m_bImageOpen)
        return;
    CImageWindows& windows = Services().ImageWindows();
    windows.NamedWindow(m_szWindow[1], 1);
    windows.ShowImage(m_szWindow[1], m_pDispCanvas);
}

void CMirelView::ShowOriginal()
{
    if (!m_bImageOpen)
        return;
    CImageWindows& windows = Services().ImageWindows();
    windows.NamedWindow(m_szWindow[0], 1);
    if (m_nDispWidth == m_nWidth && m_nDispHeight == m_nHeight)
    {
        windows.ShowImage(m_szWindow[0], m_pOriginal);
        return;
    }
    cv::resize(m_pOriginal, m_pDispOriginal, m_pDispOriginal.size(), 0, 0, cv::INTER_LINEAR);
    windows.ShowImage(m_szWindow[0], m_pDispOriginal);
}

void CMirelView::ShowResult()
{
    if (!m_bImageOpen)
        return;
    CImageWindows& windows = Services().ImageWindows();
    windows.NamedWindow(m_szWindow[2], 1);
    if (m_nDispWidth == m_nWidth && m_nDispHeight == m_nHeight)
    {
        windows.ShowImage(m_szWindow[2], m_pResult);
        return;
    }
    cv::resize(m_pResult, m_pDispResult, m_pDispResult.size(), 0, 0, cv::INTER_LINEAR);
    windows.ShowImage(m_szWindow[2], m_pDispResult);
}

bool CMirelView::CanLoadMask(const cv::Mat& image, std::string* reason) const
{
    auto refuse = [reason](const std::string& text)
    {
        if (reason)
            *reason = text;
        return false;
    };
    if (!m_bImageOpen)
        return refuse("no image is open");
    if (image.cols != m_nWidth || image.rows != m_nHeight)
        return refuse("the mask's size " + std::to_string(image.cols) + "x" +
                      std::to_string(image.rows) + " differs from the image's " +
                      std::to_string(m_nWidth) + "x" + std::to_string(m_nHeight));
    if (image.type() != CV_8UC3)
        return refuse("the mask is not a three-channel 8-bit colour image");
    return true;
}

bool CMirelView::LoadMask(const cv::Mat& image, std::string* reason)
{
    if (!CanLoadMask(image, reason))
        return false;
    m_history.ApplyOperation(std::make_unique<CReplaceOp>(), m_pScribble, nullptr, &image);
    MarkMaskClean();
    ComposeCanvas(true);
    return true;
}

bool CMirelView::SaveMask(const std::string& path)
{
    if (!m_bImageOpen)
    {
        ShowSaveError("colour mask", path, "no image is open");
        return false;
    }
    std::string reason;
    if (!WriteImageFile(path, m_pScribble, &reason))
    {
        ShowSaveError("colour mask", path, reason);
        return false;
    }
    MarkMaskClean();
    return true;
}

void CMirelView::ShowSaveError(const std::string& what, const std::string& path,
                               const std::string& reason)
{
    Services().Dialogs().ShowError("Cannot save the " + what + " to " + path + ": " + reason);
}
