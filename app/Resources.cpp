#include "app/Resources.h"

#include <map>

#include <QtGlobal>

const char* const kAppTitle = QT_TRANSLATE_NOOP("Menu", "Mirel");
const char* const kUntitledName = QT_TRANSLATE_NOOP("Menu", "Untitled");
const char* const kMaskDefaultSuffix = "png";
const char* const kIdleStatusText = QT_TRANSLATE_NOOP("Menu", "Ready");
const char* const kRecentFileLabel = QT_TRANSLATE_NOOP("Menu", "Recent File");

const std::vector<MenuDef>& MainMenu()
{
    static const std::vector<MenuDef> menu = {
        {QT_TRANSLATE_NOOP("Menu", "&File"),
         {{QT_TRANSLATE_NOOP("Menu", "Open &Image..."), ID_OPEN_IMAGE},
          {QT_TRANSLATE_NOOP("Menu", "Open &Reference Photo..."), ID_OPEN_REFERENCE},
          {QT_TRANSLATE_NOOP("Menu", "&Open Scribbles..."), ID_FILE_OPEN},
          {QT_TRANSLATE_NOOP("Menu", "Open C&lip..."), ID_OPEN_CLIP},
          {QT_TRANSLATE_NOOP("Menu", "&Save Scribbles"), ID_FILE_SAVE},
          {QT_TRANSLATE_NOOP("Menu", "Save Scribbles &As..."), ID_FILE_SAVE_AS},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Save Co&lorized Image..."), ID_SAVE_RESULT},
          {QT_TRANSLATE_NOOP("Menu", "Save Scri&bbled Image..."), ID_SAVE_SCRIBBLED},
          {QT_TRANSLATE_NOOP("Menu", "E&xport Clip..."), ID_EXPORT_CLIP},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Close Image"), ID_CLOSE_IMAGE},
          {nullptr, ID_SEPARATOR},
          {kRecentFileLabel, ID_FILE_MRU_FILE1},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Quit"), ID_APP_EXIT}}},
        {QT_TRANSLATE_NOOP("Menu", "&Edit"),
         {{QT_TRANSLATE_NOOP("Menu", "&Undo"), ID_UNDO_OPERATION},
          {QT_TRANSLATE_NOOP("Menu", "&Redo"), ID_REDO_OPERATION},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "C&lear Scribbles"), ID_CLEAR_SCRIBBLES}}},
        {QT_TRANSLATE_NOOP("Menu", "&Colorize"),
         {{QT_TRANSLATE_NOOP("Menu", "&Full Colorization"), ID_SOLVE_FULL},
          {QT_TRANSLATE_NOOP("Menu", "F&ast Colorization"), ID_SOLVE_FAST},
          {QT_TRANSLATE_NOOP("Menu", "Colorize a &Rectangle"), ID_SELECT_REGION},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Live"), ID_LIVE_PREVIEW},
          {QT_TRANSLATE_NOOP("Menu", "Refine &Colours"), ID_REFINE_COLOURS},
          {QT_TRANSLATE_NOOP("Menu", "&Exact Rectangle"), ID_EXACT_RECTANGLE},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Ca&ncel Colorization"), ID_CANCEL_SOLVE},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Colorize C&lip..."), ID_COLORIZE_CLIP}}},
        {QT_TRANSLATE_NOOP("Menu", "&Tools"),
         {{QT_TRANSLATE_NOOP("Menu", "&Brush"), ID_TOOL_BRUSH},
          {QT_TRANSLATE_NOOP("Menu", "&Eraser"), ID_TOOL_ERASER},
          {QT_TRANSLATE_NOOP("Menu", "Color &Picker"), ID_TOOL_PICKER},
          {QT_TRANSLATE_NOOP("Menu", "Zoom &In Tool"), ID_ZOOM_IN},
          {QT_TRANSLATE_NOOP("Menu", "Zoom &Out Tool"), ID_ZOOM_OUT},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Larger Brush"), ID_BRUSH_LARGER},
          {QT_TRANSLATE_NOOP("Menu", "&Smaller Brush"), ID_BRUSH_SMALLER},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Line Size &1"), ID_LINE_1},
          {QT_TRANSLATE_NOOP("Menu", "Line Size &2"), ID_LINE_2},
          {QT_TRANSLATE_NOOP("Menu", "Line Size &3"), ID_LINE_3},
          {QT_TRANSLATE_NOOP("Menu", "Line Size &7"), ID_LINE_7},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Eraser 1x1"), ID_ERASER_1},
          {QT_TRANSLATE_NOOP("Menu", "Eraser 3x3"), ID_ERASER_3},
          {QT_TRANSLATE_NOOP("Menu", "Eraser 5x5"), ID_ERASER_5},
          {QT_TRANSLATE_NOOP("Menu", "Eraser 9x9"), ID_ERASER_9},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Color..."), ID_PALETTE},
          {QT_TRANSLATE_NOOP("Menu", "Save &Palette..."), ID_SAVE_PALETTE},
          {QT_TRANSLATE_NOOP("Menu", "Loa&d Palette..."), ID_LOAD_PALETTE}}},
        {QT_TRANSLATE_NOOP("Menu", "&View"),
         {{QT_TRANSLATE_NOOP("Menu", "Show &Mask Only"), ID_SHOW_MASK},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "Zoom &In"), ID_ZOOM_STEP_IN},
          {QT_TRANSLATE_NOOP("Menu", "Zoom &Out"), ID_ZOOM_STEP_OUT},
          {QT_TRANSLATE_NOOP("Menu", "Zoom to &Fit"), ID_ZOOM_FIT},
          {QT_TRANSLATE_NOOP("Menu", "&Actual Size"), ID_ZOOM_ACTUAL},
          {QT_TRANSLATE_NOOP("Menu", "&Link Panes"), ID_LINK_PANES},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Original Image"), ID_VIEW_ORIGINAL_PANE},
          {QT_TRANSLATE_NOOP("Menu", "&Grey Scale Image"), ID_VIEW_CANVAS_PANE},
          {QT_TRANSLATE_NOOP("Menu", "&Colorized Image"), ID_VIEW_RESULT_PANE},
          {QT_TRANSLATE_NOOP("Menu", "&Reference Photo"), ID_VIEW_REFERENCE_PANE},
          {QT_TRANSLATE_NOOP("Menu", "S&eparate Windows"), ID_VIEW_SEPARATE_WINDOWS},
          {nullptr, ID_SEPARATOR},
          {QT_TRANSLATE_NOOP("Menu", "&Toolbar"), ID_VIEW_TOOLBAR},
          {QT_TRANSLATE_NOOP("Menu", "&Status Bar"), ID_VIEW_STATUS_BAR}}},
        {QT_TRANSLATE_NOOP("Menu", "C&lip"),
         {{QT_TRANSLATE_NOOP("Menu", "&Previous Keyframe"), ID_PREVIOUS_KEYFRAME},
          {QT_TRANSLATE_NOOP("Menu", "&Next Keyframe"), ID_NEXT_KEYFRAME}}},
        {QT_TRANSLATE_NOOP("Menu", "&Help"),
         {{QT_TRANSLATE_NOOP("Menu", "&Quick Start"), ID_QUICK_START},
          {QT_TRANSLATE_NOOP("Menu", "&About Mirel..."), ID_APP_ABOUT}}},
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
        ID_LINE_1,    ID_LINE_2,   ID_LINE_3,   ID_LINE_7,  ID_ERASER_1,
        ID_ERASER_3,  ID_ERASER_5, ID_ERASER_9, ID_PALETTE, ID_TOOL_PICKER,
        ID_SEPARATOR, ID_ZOOM_IN,  ID_ZOOM_OUT};
    return buttons;
}

const std::vector<Shortcut>& Shortcuts()
{
    static const std::vector<Shortcut> keys = {
        {ID_OPEN_IMAGE, QKeySequence::Open, {}},
        {ID_FILE_SAVE, QKeySequence::Save, {}},
        {ID_FILE_SAVE_AS, QKeySequence::SaveAs, {"Ctrl+Shift+S"}},
        {ID_CLOSE_IMAGE, QKeySequence::Close, {"Ctrl+W"}},
        {ID_APP_EXIT, QKeySequence::Quit, {"Ctrl+Q"}},
        {ID_UNDO_OPERATION, QKeySequence::Undo, {}},
        {ID_REDO_OPERATION, QKeySequence::Redo, {"Ctrl+Shift+Z", "Ctrl+Y"}},
        {ID_ZOOM_STEP_IN, QKeySequence::ZoomIn, {"Ctrl+="}},
        {ID_ZOOM_STEP_OUT, QKeySequence::ZoomOut, {}},
        // One key for each tool, as painting programs have them; [ and ] for the brush's size.
        {ID_TOOL_BRUSH, QKeySequence::UnknownKey, {"B"}},
        {ID_TOOL_ERASER, QKeySequence::UnknownKey, {"E"}},
        {ID_TOOL_PICKER, QKeySequence::UnknownKey, {"I"}},
        {ID_SELECT_REGION, QKeySequence::UnknownKey, {"R"}},
        {ID_ZOOM_IN, QKeySequence::UnknownKey, {"Z"}},
        {ID_ZOOM_OUT, QKeySequence::UnknownKey, {"Shift+Z"}},
        {ID_BRUSH_LARGER, QKeySequence::UnknownKey, {"]"}},
        {ID_BRUSH_SMALLER, QKeySequence::UnknownKey, {"["}},
        {ID_SOLVE_FULL, QKeySequence::UnknownKey, {"Ctrl+Return"}},
        {ID_SOLVE_FAST, QKeySequence::UnknownKey, {"Ctrl+Shift+Return"}},
        {ID_SAVE_RESULT, QKeySequence::UnknownKey, {"Ctrl+E"}},
        {ID_ZOOM_FIT, QKeySequence::UnknownKey, {"Ctrl+0"}},
        {ID_ZOOM_ACTUAL, QKeySequence::UnknownKey, {"Ctrl+1"}},
        {ID_FILE_NEW, QKeySequence::New, {}},
        {ID_CANCEL_SOLVE, QKeySequence::Cancel, {"Esc"}},
        {ID_QUICK_START, QKeySequence::HelpContents, {"F1"}},
        {ID_OPEN_CLIP, QKeySequence::UnknownKey, {"Ctrl+Shift+O"}},
        // The timeline's own keys step a frame and a second; these go to the keyframes.
        {ID_PREVIOUS_KEYFRAME, QKeySequence::UnknownKey, {"Ctrl+Left"}},
        {ID_NEXT_KEYFRAME, QKeySequence::UnknownKey, {"Ctrl+Right"}},
    };
    return keys;
}

QList<QKeySequence> KeysOf(unsigned id)
{
    QList<QKeySequence> keys;
    for (const Shortcut& shortcut : Shortcuts())
    {
        if (shortcut.id != id)
            continue;
        if (shortcut.standard != QKeySequence::UnknownKey)
            keys = QKeySequence::keyBindings(shortcut.standard);
        for (const char* other : shortcut.others)
        {
            const QKeySequence key(QString::fromLatin1(other));
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

std::string CommandPrompt(unsigned id)
{
    static const std::map<unsigned, std::string> prompts = {
        {ID_UNDO_OPERATION, QT_TRANSLATE_NOOP("Prompts", "Undo the last operation")},
        {ID_REDO_OPERATION, QT_TRANSLATE_NOOP("Prompts", "Redo the operation")},
        {ID_OPEN_IMAGE, QT_TRANSLATE_NOOP("Prompts", "Open the image to be colorized")},
        {ID_LINE_1, QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 1")},
        {ID_LINE_2, QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 2")},
        {ID_LINE_3, QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 3")},
        {ID_LINE_7, QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 7")},
        {ID_PALETTE, QT_TRANSLATE_NOOP("Prompts", "Select color from standard palette")},
        {ID_CLOSE_IMAGE, QT_TRANSLATE_NOOP("Prompts", "Close the image to be colorized")},
        {ID_SOLVE_FULL, QT_TRANSLATE_NOOP("Prompts", "Perform full colorization ")},
        {ID_CLEAR_SCRIBBLES,
         QT_TRANSLATE_NOOP("Prompts", "Clear all the scribbles; Undo brings them back")},
        {ID_ERASER_1, QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 1x1 brush")},
        {ID_ERASER_3, QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 3x3 brush")},
        {ID_ERASER_5, QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 5x5 brush")},
        {ID_SHOW_MASK,
         QT_TRANSLATE_NOOP("Prompts",
                           "Display the colored mask image with/without the grey image")},
        {ID_SAVE_RESULT, QT_TRANSLATE_NOOP("Prompts", "Save the colorization resultant image")},
        {ID_ERASER_9, QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 9x9 brush")},
        {ID_SAVE_SCRIBBLED, QT_TRANSLATE_NOOP("Prompts", "Save the scribbled image")},
        {ID_ZOOM_IN, QT_TRANSLATE_NOOP("Prompts", "Zoom in the selected area")},
        {ID_ZOOM_OUT, QT_TRANSLATE_NOOP("Prompts", "Zoom out the selected area")},
        {ID_TOOL_BRUSH,
         QT_TRANSLATE_NOOP("Prompts", "Paint scribbles with the line at its last size\nBrush")},
        {ID_TOOL_ERASER,
         QT_TRANSLATE_NOOP("Prompts", "Erase scribbles with the eraser at its last size\nEraser")},
        {ID_TOOL_PICKER,
         QT_TRANSLATE_NOOP("Prompts", "Click the canvas to take the photo's color there\nColor "
                                      "Picker")},
        {ID_BRUSH_LARGER, QT_TRANSLATE_NOOP("Prompts", "Make the line or the eraser larger")},
        {ID_BRUSH_SMALLER, QT_TRANSLATE_NOOP("Prompts", "Make the line or the eraser smaller")},
        {ID_ZOOM_STEP_IN, QT_TRANSLATE_NOOP("Prompts", "Zoom in one step about the middle")},
        {ID_QUICK_START,
         QT_TRANSLATE_NOOP("Prompts", "The five steps from a grey photo to a colorized one, "
                                      "with their keys\nQuick Start")},
        {ID_LINK_PANES,
         QT_TRANSLATE_NOOP("Prompts", "Show the colorized image at the zoom and place of the "
                                      "canvas\nLink Panes")},
        {ID_ZOOM_STEP_OUT, QT_TRANSLATE_NOOP("Prompts", "Zoom out one step about the middle")},
        {ID_OPEN_CLIP, QT_TRANSLATE_NOOP("Prompts", "Open a clip, or a clip's scribbles, to "
                                                    "colorize from a few keyframes")},
        {ID_EXPORT_CLIP, QT_TRANSLATE_NOOP("Prompts", "Write the colorized clip as a video or "
                                                      "frames")},
        {ID_COLORIZE_CLIP,
         QT_TRANSLATE_NOOP("Prompts", "Colorize the whole clip from its keyframes in the "
                                      "background")},
        {ID_PREVIOUS_KEYFRAME, QT_TRANSLATE_NOOP("Prompts", "Go to the keyframe before")},
        {ID_NEXT_KEYFRAME, QT_TRANSLATE_NOOP("Prompts", "Go to the keyframe after")},
        {ID_SOLVE_FAST, QT_TRANSLATE_NOOP("Prompts", "Fast colorization")},
        {ID_ZOOM_FIT, QT_TRANSLATE_NOOP("Prompts", "Fit the whole image into the pane")},
        {ID_OPEN_REFERENCE,
         QT_TRANSLATE_NOOP("Prompts", "Open a color photo of the scene to pick colors from")},
        {ID_VIEW_REFERENCE_PANE, QT_TRANSLATE_NOOP("Prompts", "Show or hide the Reference Photo")},
        {ID_SAVE_PALETTE,
         QT_TRANSLATE_NOOP("Prompts", "Save the recent colors as a named palette file")},
        {ID_LOAD_PALETTE,
         QT_TRANSLATE_NOOP("Prompts", "Load a palette file's colors into the swatches")},
        {ID_ZOOM_ACTUAL,
         QT_TRANSLATE_NOOP("Prompts", "Show the image at 100 %: one image pixel per screen pixel")},
        {ID_SELECT_REGION,
         QT_TRANSLATE_NOOP("Prompts", "Selective full colorize a rectangle region")},
        {ID_CANCEL_SOLVE,
         QT_TRANSLATE_NOOP("Prompts", "Stop the running colorization; the result stays "
                                      "as it was\nCancel Colorization")},
        {ID_LIVE_PREVIEW,
         QT_TRANSLATE_NOOP("Prompts", "Colorize fast by itself after every change of the "
                                      "scribbles\nLive")},
        {ID_REFINE_COLOURS,
         QT_TRANSLATE_NOOP("Prompts", "Colorize with edge-aware refinement, closer to the true "
                                      "colours\nRefine Colours")},
        {ID_EXACT_RECTANGLE,
         QT_TRANSLATE_NOOP("Prompts", "Colorize a rectangle from the scribbles inside it alone, "
                                      "without continuing the result around it\nExact "
                                      "Rectangle")},
        {ID_FILE_OPEN,
         QT_TRANSLATE_NOOP("Prompts",
                           "Open scribbles saved earlier onto the photo\nOpen Scribbles")},
        {ID_FILE_SAVE, QT_TRANSLATE_NOOP("Prompts", "Save the scribbles\nSave Scribbles")},
        // The framework's standard prompts.
        {ID_FILE_NEW, QT_TRANSLATE_NOOP("Prompts", "Create a new document\nNew")},
        {ID_FILE_SAVE_AS,
         QT_TRANSLATE_NOOP("Prompts", "Save the active document with a new name\nSave As")},
        {ID_APP_ABOUT,
         QT_TRANSLATE_NOOP("Prompts",
                           "Display program information, version number and copyright\nAbout")},
        {ID_APP_EXIT,
         QT_TRANSLATE_NOOP("Prompts", "Quit the application; prompts to save documents\nExit")},
        {ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Prompts", "Show or hide the toolbar\nToggle ToolBar")},
        {ID_VIEW_STATUS_BAR,
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the status bar\nToggle StatusBar")},
        {ID_VIEW_ORIGINAL_PANE, QT_TRANSLATE_NOOP("Prompts", "Show or hide the Original Image")},
        {ID_VIEW_CANVAS_PANE, QT_TRANSLATE_NOOP("Prompts", "Show or hide the Grey Scale Image")},
        {ID_VIEW_RESULT_PANE, QT_TRANSLATE_NOOP("Prompts", "Show or hide the Colorized Image")},
        {ID_VIEW_SEPARATE_WINDOWS,
         QT_TRANSLATE_NOOP("Prompts",
                           "Show the images in three windows of their own beside the main window")},
    };
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16)
        return QT_TRANSLATE_NOOP("Prompts", "Open this photo with its scribbles again");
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
