#pragma once
// What the workbench view needs from the desktop besides its pictures and panel: dialogs, the
// per-user settings, a clock and the screen's size. An interface, so that the view's tests script
// the dialogs, control the clock and fake the screen; the application hands the view the Qt
// implementation (CQtPlatformServices).

#include <cstdint>
#include <string>

#include <QSize>
#include <QString>

#include "engine/Colour.h"

// Answer of the save-changes prompt.
enum class SaveChoice
{
    Save,
    Discard,
    Cancel
};

// What a file dialog is for. It decides the dialog's title, the formats it offers (the first
// filter holds all of them) and the folder it remembers.
enum class FileKind
{
    Photo,         // an image to colourise (open)
    Scribbles,     // a colour mask (open, save): lossless formats only for a save
    Result,        // the colourised image (save)
    Scribbled,     // the grey image with the scribbles painted over it (save)
    Palette,       // the swatches' colours as a palette file (open, save)
    Reference,     // a colour photo to pick colours from (open)
    Clip,          // a clip (open: a video, a frame of a folder of frames, or a clip's scribbles)
    ClipScribbles, // the clip's scribbles: a folder of keyframe masks (save)
    ClipResult     // the colourised clip: a video, or a folder of frames (save)
};

struct FileRequest
{
    FileKind kind = FileKind::Photo;
    std::string defaultSuffix; // without its dot; a save adds it to a name typed without one
    std::string initialName;   // the name (or path) a save offers; empty for an open
    // Where the dialog starts when it remembers no folder for this kind of file: the open
    // photo's folder, so that results and scribbles go beside it by default. May be empty.
    std::string startFolder = {};
};

// File and colour dialogs and message boxes.
class CDialogs
{
public:
    virtual ~CDialogs() = default;
    // Paths in the local encoding. Return false on cancel.
    virtual bool GetOpenFileName(const FileRequest& request, std::string* path) = 0;
    virtual bool GetSaveFileName(const FileRequest& request, std::string* path) = 0;
    // Returns false on cancel; on OK *colour and custom[0..15] hold the dialog's values.
    virtual bool ChooseColor(Colour* colour, Colour custom[16]) = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual SaveChoice AskSaveChanges(const QString& text) = 0;
    // Asks whether to go on with what `acceptText` names ("Open as Scribbles"); the other
    // answer is Cancel, the default. True when the user goes on.
    virtual bool Confirm(const QString& text, const QString& acceptText) = 0;
};

class CPlatformServices
{
public:
    virtual ~CPlatformServices() = default;

    virtual CDialogs& Dialogs() = 0;

    // Per-user settings, "section/entry"; a missing entry gives the default.
    virtual int GetProfileInt(const std::string& section, const std::string& entry,
                              int defaultValue) = 0;
    virtual void WriteProfileInt(const std::string& section, const std::string& entry,
                                 int value) = 0;

    // Milliseconds of a steady clock; the difference of two readings is the elapsed time.
    virtual std::uint32_t TimeGetTime() = 0;

    // The area a picture may take on the screen the workbench is on, in device pixels (so that a
    // picture shown at 100 % has one image pixel per device pixel at any scale factor).
    virtual QSize AvailableScreenPixels() = 0;
};
