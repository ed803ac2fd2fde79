#include "app/Resources.h"

#include <map>

const char* const kAppTitle = "Mirel";
const char* const kUntitledName = "Untitled";
const char* const kMaskDefaultSuffix = "bmp";
const char* const kIdleStatusText = "Ready";
const char* const kRecentFileLabel = "Recent File";

const std::vector<MenuDef>& MainMenu()
{
    static const std::vector<MenuDef> menu = {
        {"&File",
         {{"&Open...\tCtrl+O", ID_FILE_OPEN},
          {"&Save\tCtrl+S", ID_FILE_SAVE},
          {"Save &As...", ID_FILE_SAVE_AS},
          {nullptr, ID_SEPARATOR},
          {nullptr, ID_SEPARATOR},
          {kRecentFileLabel, ID_FILE_MRU_FILE1},
          {nullptr, ID_SEPARATOR},
          {"E&xit", ID_APP_EXIT}}},
        {"&View", {{"&Toolbar", ID_VIEW_TOOLBAR}, {"&Status Bar", ID_VIEW_STATUS_BAR}}},
        {"&Help", {{"&About Mirel...", ID_APP_ABOUT}}},
    };
    return menu;
}

const std::vector<unsigned>& MainToolbarButtons()
{
    static const std::vector<unsigned> buttons = {
        ID_FILE_OPEN,      ID_FILE_SAVE,      ID_SEPARATOR,      ID_OPEN_IMAGE,      ID_CLOSE_IMAGE,
        ID_SAVE_SCRIBBLED, ID_UNDO_OPERATION, ID_REDO_OPERATION, ID_CLEAR_SCRIBBLES, ID_SHOW_MASK,
        ID_SOLVE_FULL,     ID_SOLVE_FAST,     ID_SELECT_REGION,  ID_SAVE_RESULT,     ID_APP_ABOUT};
    return buttons;
}

const std::vector<unsigned>& PaletteButtons()
{
    static const std::vector<unsigned> buttons = {
        ID_LINE_1,   ID_LINE_2,   ID_LINE_3,  ID_LINE_7,    ID_ERASER_1, ID_ERASER_3,
        ID_ERASER_5, ID_ERASER_9, ID_PALETTE, ID_SEPARATOR, ID_ZOOM_IN,  ID_ZOOM_OUT};
    return buttons;
}

const std::vector<Accelerator>& Accelerators()
{
    static const std::vector<Accelerator> keys = {
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+Z", ID_UNDO_OPERATION},
    };
    return keys;
}

std::string CommandPrompt(unsigned id)
{
    static const std::map<unsigned, std::string> prompts = {
        {ID_UNDO_OPERATION, "Undo the last operation"},
        {ID_REDO_OPERATION, "Redo the operation"},
        {ID_OPEN_IMAGE, "Open the image to be colorized"},
        {ID_LINE_1, "Color annotation with line size 1"},
        {ID_LINE_2, "Color annotation with line size 2"},
        {ID_LINE_3, "Color annotation with line size 3"},
        {ID_LINE_7, "Color annotation with line size 7"},
        {ID_PALETTE, "Select color from standard palette"},
        {ID_CLOSE_IMAGE, "Close the image to be colorized"},
        {ID_SOLVE_FULL, "Perform full colorization "},
        {ID_CLEAR_SCRIBBLES, "Clear all the colored pixels and the operations"},
        {ID_ERASER_1, "Erase the annotated color with 1x1 brush"},
        {ID_ERASER_3, "Erase the annotated color with 3x3 brush"},
        {ID_ERASER_5, "Erase the annotated color with 5x5 brush"},
        {ID_SHOW_MASK, "Display the colored mask image with/without the grey image"},
        {ID_SAVE_RESULT, "Save the colorization resultant image"},
        {ID_ERASER_9, "Erase the annotated color with 9x9 brush"},
        {ID_SAVE_SCRIBBLED, "Save the scribbled image"},
        {ID_ZOOM_IN, "Zoom in the selected area"},
        {ID_ZOOM_OUT, "Zoom out the selected area"},
        {ID_SOLVE_FAST, "Fast colorization"},
        {ID_SELECT_REGION, "Selective full colorize a rectangle region"},
        {ID_FILE_OPEN, "Open an existing color mask image\nOpen"},
        {ID_FILE_SAVE, "Save the color mask image\nSave"},
        // The framework's standard prompts.
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    };
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16)
        return "Open this document";
    const auto it = prompts.find(id);
    return it == prompts.end() ? std::string() : it->second;
}

std::string StatusTextOf(const std::string& prompt)
{
    return prompt.substr(0, prompt.find('\n'));
}

std::string ToolTipOf(const std::string& prompt)
{
    const auto newline = prompt.find('\n');
    return newline == std::string::npos ? prompt : prompt.substr(newline + 1);
}
