#pragma once
// What the workbench view needs from its window framework, as an interface of our own: the view
// and everything below it are written against this header only and never see Qt. The application
// installs the Qt implementation; the view tests install a fake.

#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

using COLORREF = std::uint32_t; // red in bits 0-7, green 8-15, blue 16-23

struct CRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Receives the private messages (CommandIds.h). The handler has run to its end when
// SendMessage returns, so pointers in wParam/lParam may point at the sender's data.
class CMessageTarget
{
public:
    virtual ~CMessageTarget() = default;
    virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// State of one command's button or menu item during the update pass.
class CCmdUI
{
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(bool enabled = true) = 0;
    virtual void SetCheck(int check = 1) = 0;
    unsigned m_nID;
};

// A command target: the view and the application. OnCommand returns false for an id it does not
// handle, OnUpdateCommand likewise for an id without an update handler.
class CCommandTarget
{
public:
    virtual ~CCommandTarget() = default;
    virtual bool OnCommand(unsigned id) = 0;
    virtual bool OnUpdateCommand(CCmdUI& ui) = 0;
};

// Drawing on the view's client area: the status panel's text, pen, brush and rectangle.
class CDC
{
public:
    virtual ~CDC() = default;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual void SelectSolidPen(COLORREF colour, int width) = 0;
    virtual void SelectSolidBrush(COLORREF colour) = 0;
    // Outline with the pen, fill with the brush; right and bottom are exclusive, as in GDI.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
};

// Paints the view's client area; the framework calls it for every repaint.
class CPaintTarget
{
public:
    virtual ~CPaintTarget() = default;
    virtual void OnDraw(CDC& dc) = 0;
};

// The image windows: named top-level windows that take the size of the picture shown.
// Mouse events arrive in picture coordinates with the codes below; a drag that leaves the
// window keeps reporting (coordinates may be negative or past the picture) until the release.
// Every press is followed by a release, also when the button is let go where the window cannot
// see it. The flags carry EVENT_FLAG_LBUTTON while the left button is held.
constexpr int EVENT_MOUSEMOVE = 0;
constexpr int EVENT_LBUTTONDOWN = 1;
constexpr int EVENT_LBUTTONUP = 4;
// The second press of a double click; the workbench's callbacks act on none of it.
constexpr int EVENT_LBUTTONDBLCLK = 7;
constexpr int EVENT_FLAG_LBUTTON = 1;
using MouseCallback = void (*)(int event, int x, int y, int flags, void* param);

class CImageWindows
{
public:
    virtual ~CImageWindows() = default;
    // Creates the window if no window of that name exists; otherwise does nothing.
    virtual void NamedWindow(const std::string& name, int flags = 1) = 0;
    // Shows a BGR picture pixel for pixel (the window copies it). A window the user closed
    // keeps the picture for later and stays closed.
    virtual void ShowImage(const std::string& name, const cv::Mat& picture) = 0;
    // Brings a window back on the screen, also one that the user closed.
    virtual void ShowWindow(const std::string& name) = 0;
    virtual void MoveWindow(const std::string& name, int x, int y) = 0;
    virtual void ResizeWindow(const std::string& name, int width, int height) = 0;
    virtual void DestroyWindow(const std::string& name) = 0;
    virtual void SetMouseCallback(const std::string& name, MouseCallback callback, void* param = nullptr) = 0;
};

// Answer of the save-changes prompt.
enum class SaveChoice
{
    Save,
    Discard,
    Cancel
};

// File and colour dialogs and message boxes; tests script them, so no test ever blocks.
class CDialogs
{
public:
    virtual ~CDialogs() = default;
    // filter: "Text (*.ext)|*.ext|...|" as the program's resources spell it. Returns false on cancel.
    virtual bool GetOpenFileName(const std::string& filter, const std::string& defaultExt,
                                 std::string* path) = 0;
    virtual bool GetSaveFileName(const std::string& filter, const std::string& defaultExt,
                                 const std::string& initialName, std::string* path) = 0;
    // Returns false on cancel; on OK *colour and custom[0..15] hold the dialog's values.
    virtual bool ChooseColor(COLORREF* colour, COLORREF custom[16]) = 0;
    virtual void ShowError(const std::string& text) = 0;
    virtual SaveChoice AskSaveChanges(const std::string& text) = 0;
};

class CFrameworkServices
{
public:
    virtual ~CFrameworkServices() = default;

    // Synchronous messages to the main frame's active view, and to the main frame.
    virtual std::intptr_t SendToActiveView(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual std::intptr_t SendToMainFrame(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // The view's client area: repaint request, immediate drawing, size.
    virtual void InvalidateView(bool erase) = 0;
    // Draws at once, before the caller returns to the event loop; what was drawn shows when the
    // returned context is destroyed.
    virtual std::unique_ptr<CDC> GetViewDC() = 0;
    virtual CRect GetViewClientRect() = 0;

    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;

    virtual CDialogs& Dialogs() = 0;
    virtual CImageWindows& ImageWindows() = 0;

    // Per-user settings; a missing entry gives the default.
    virtual int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& entry, int value) = 0;

    // Milliseconds of a steady clock; the difference of two readings is the elapsed time.
    virtual std::uint32_t TimeGetTime() = 0;

    // Debug output: silent unless the user enabled it.
    virtual void OutputDebugString(const char* text) = 0;
};

// The process-wide services, set once by the application (or a test) before any view exists.
// The image windows' callbacks and the solver's progress callback carry no context and reach
// the view through them, as the framework's "main frame's active view".
CFrameworkServices* GetFrameworkServices();
void SetFrameworkServices(CFrameworkServices* services);
