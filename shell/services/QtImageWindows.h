#pragma once
// The image windows on Qt: named top-level windows that take the size of the picture shown and
// report the left button and the mouse moves in picture coordinates. A drag whose release never
// reaches the window (a modal dialog opened, the window deactivated, hidden or closed, the
// button let go elsewhere) is ended with a release at its last point.

#include <map>
#include <memory>
#include <string>

#include "shell/services/FrameworkServices.h"

class QWidget;
class CImageWindow;

class CQtImageWindows : public CImageWindows
{
public:
    CQtImageWindows();
    ~CQtImageWindows() override;
    CQtImageWindows(const CQtImageWindows&) = delete;
    CQtImageWindows& operator=(const CQtImageWindows&) = delete;

    // Creates and shows the window when none of that name exists.
    void NamedWindow(const std::string& name, int flags = 1) override;
    // Creates the window when needed. Accepts 8-bit pictures of 1 (grey), 3 (BGR) or 4 (BGRA)
    // channels; an empty picture or another type leaves the window as it is. A window that the
    // user closed takes the picture and stays closed.
    void ShowImage(const std::string& name, const cv::Mat& picture) override;
    void ShowWindow(const std::string& name) override;
    void MoveWindow(const std::string& name, int x, int y) override;
    void ResizeWindow(const std::string& name, int width, int height) override;
    void DestroyWindow(const std::string& name) override;
    void SetMouseCallback(const std::string& name, MouseCallback callback,
                          void* param = nullptr) override;

    // The window of that name, or nullptr (for screenshots and for tests that send mouse events).
    QWidget* FindWindow(const std::string& name) const;

private:
    // A window whose own mouse callback is running is deleted once the callback has returned.
    struct WindowDeleter
    {
        void operator()(CImageWindow* window) const;
    };

    CImageWindow* Find(const std::string& name) const;
    CImageWindow* FindOrCreate(const std::string& name);

    std::map<std::string, std::unique_ptr<CImageWindow, WindowDeleter>> m_windows;
};
