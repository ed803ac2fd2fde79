#include "app/Resources.h"

#include <map>

#include <QtGlobal>

const char* const kAppTitle = QT_TRANSLATE_NOOP("Menu", "Mirel");
const char* const kUntitledName = QT_TRANSLATE_NOOP("Menu", "Untitled");
const char* const kMaskDefaultSuffix = "png";
const char* const kIdleStatusText = QT_TRANSLATE_NOOP("Menu", "Ready");
const char* const kRecentFileLabel = QT_TRANSLATE_NOOP("Menu", "Recent File");

const std::vector<CommandDef>& CommandTable()
{
    // One key for each tool, as painting programs have them; [ and ] for the brush's size.
    static const std::vector<CommandDef> commands = {
        {ID_OPEN_IMAGE,
         QT_TRANSLATE_NOOP("Menu", "Open &Image..."),
         QT_TRANSLATE_NOOP("Prompts", "Open the image to be colorized"),
         QKeySequence::Open,
         {},
         false},
        {ID_OPEN_REFERENCE,
         QT_TRANSLATE_NOOP("Menu", "Open &Reference Photo..."),
         QT_TRANSLATE_NOOP("Prompts", "Open a color photo of the scene to pick colors from"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_FILE_OPEN,
         QT_TRANSLATE_NOOP("Menu", "&Open Scribbles..."),
         QT_TRANSLATE_NOOP("Prompts",
                           "Open scribbles saved earlier onto the photo\nOpen Scribbles"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_FILE_SAVE,
         QT_TRANSLATE_NOOP("Menu", "&Save Scribbles"),
         QT_TRANSLATE_NOOP("Prompts", "Save the scribbles\nSave Scribbles"),
         QKeySequence::Save,
         {},
         false},
        {ID_FILE_SAVE_AS,
         QT_TRANSLATE_NOOP("Menu", "Save Scribbles &As..."),
         QT_TRANSLATE_NOOP("Prompts", "Save the active document with a new name\nSave As"),
         QKeySequence::SaveAs,
         {"Ctrl+Shift+S"},
         false},
        {ID_SAVE_RESULT,
         QT_TRANSLATE_NOOP("Menu", "Save Co&lorized Image..."),
         QT_TRANSLATE_NOOP("Prompts", "Save the colorization resultant image"),
         QKeySequence::UnknownKey,
         {"Ctrl+E"},
         false},
        {ID_SAVE_SCRIBBLED,
         QT_TRANSLATE_NOOP("Menu", "Save Scri&bbled Image..."),
         QT_TRANSLATE_NOOP("Prompts", "Save the scribbled image"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_CLOSE_IMAGE,
         QT_TRANSLATE_NOOP("Menu", "&Close Image"),
         QT_TRANSLATE_NOOP("Prompts", "Close the image to be colorized"),
         QKeySequence::Close,
         {"Ctrl+W"},
         false},
        {ID_FILE_MRU_FILE1, kRecentFileLabel, nullptr, QKeySequence::UnknownKey, {}, false},
        {ID_APP_EXIT,
         QT_TRANSLATE_NOOP("Menu", "&Quit"),
         QT_TRANSLATE_NOOP("Prompts", "Quit the application; prompts to save documents\nExit"),
         QKeySequence::Quit,
         {"Ctrl+Q"},
         false},
        {ID_UNDO_OPERATION,
         QT_TRANSLATE_NOOP("Menu", "&Undo"),
         QT_TRANSLATE_NOOP("Prompts", "Undo the last operation"),
         QKeySequence::Undo,
         {},
         false},
        {ID_REDO_OPERATION,
         QT_TRANSLATE_NOOP("Menu", "&Redo"),
         QT_TRANSLATE_NOOP("Prompts", "Redo the operation"),
         QKeySequence::Redo,
         {"Ctrl+Shift+Z", "Ctrl+Y"},
         false},
        {ID_CLEAR_SCRIBBLES,
         QT_TRANSLATE_NOOP("Menu", "C&lear Scribbles"),
         QT_TRANSLATE_NOOP("Prompts", "Clear all the scribbles; Undo brings them back"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_SOLVE_FULL,
         QT_TRANSLATE_NOOP("Menu", "&Full Colorization"),
         QT_TRANSLATE_NOOP("Prompts", "Perform full colorization "),
         QKeySequence::UnknownKey,
         {"Ctrl+Return"},
         false},
        {ID_SOLVE_FAST,
         QT_TRANSLATE_NOOP("Menu", "F&ast Colorization"),
         QT_TRANSLATE_NOOP("Prompts", "Fast colorization"),
         QKeySequence::UnknownKey,
         {"Ctrl+Shift+Return"},
         false},
        {ID_SELECT_REGION,
         QT_TRANSLATE_NOOP("Menu", "Colorize a &Rectangle"),
         QT_TRANSLATE_NOOP("Prompts", "Selective full colorize a rectangle region"),
         QKeySequence::UnknownKey,
         {"R"},
         true},
        {ID_LIVE_PREVIEW,
         QT_TRANSLATE_NOOP("Menu", "&Live"),
         QT_TRANSLATE_NOOP("Prompts", "Colorize fast by itself after every change of the "
                                      "scribbles\nLive"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_REFINE_COLOURS,
         QT_TRANSLATE_NOOP("Menu", "Refine &Colours"),
         QT_TRANSLATE_NOOP("Prompts", "Colorize with edge-aware refinement, closer to the true "
                                      "colours\nRefine Colours"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_EXACT_RECTANGLE,
         QT_TRANSLATE_NOOP("Menu", "&Exact Rectangle"),
         QT_TRANSLATE_NOOP("Prompts", "Colorize a rectangle from the scribbles inside it alone, "
                                      "without continuing the result around it\nExact "
                                      "Rectangle"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_CANCEL_SOLVE,
         QT_TRANSLATE_NOOP("Menu", "Ca&ncel Colorization"),
         QT_TRANSLATE_NOOP("Prompts", "Stop the running colorization; the result stays "
                                      "as it was\nCancel Colorization"),
         QKeySequence::Cancel,
         {"Esc"},
         false},
        {ID_TOOL_BRUSH,
         QT_TRANSLATE_NOOP("Menu", "&Brush"),
         QT_TRANSLATE_NOOP("Prompts", "Paint scribbles with the line at its last size\nBrush"),
         QKeySequence::UnknownKey,
         {"B"},
         true},
        {ID_TOOL_ERASER,
         QT_TRANSLATE_NOOP("Menu", "&Eraser"),
         QT_TRANSLATE_NOOP("Prompts", "Erase scribbles with the eraser at its last size\nEraser"),
         QKeySequence::UnknownKey,
         {"E"},
         true},
        {ID_TOOL_PICKER,
         QT_TRANSLATE_NOOP("Menu", "Color &Picker"),
         QT_TRANSLATE_NOOP("Prompts", "Click the canvas to take the photo's color there\nColor "
                                      "Picker"),
         QKeySequence::UnknownKey,
         {"I"},
         true},
        {ID_ZOOM_IN,
         QT_TRANSLATE_NOOP("Menu", "Zoom &In Tool"),
         QT_TRANSLATE_NOOP("Prompts", "Zoom in the selected area"),
         QKeySequence::UnknownKey,
         {"Z"},
         true},
        {ID_ZOOM_OUT,
         QT_TRANSLATE_NOOP("Menu", "Zoom &Out Tool"),
         QT_TRANSLATE_NOOP("Prompts", "Zoom out the selected area"),
         QKeySequence::UnknownKey,
         {"Shift+Z"},
         true},
        {ID_BRUSH_LARGER,
         QT_TRANSLATE_NOOP("Menu", "&Larger Brush"),
         QT_TRANSLATE_NOOP("Prompts", "Make the line or the eraser larger"),
         QKeySequence::UnknownKey,
         {"]"},
         false},
        {ID_BRUSH_SMALLER,
         QT_TRANSLATE_NOOP("Menu", "&Smaller Brush"),
         QT_TRANSLATE_NOOP("Prompts", "Make the line or the eraser smaller"),
         QKeySequence::UnknownKey,
         {"["},
         false},
        {ID_LINE_1,
         QT_TRANSLATE_NOOP("Menu", "Line Size &1"),
         QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 1"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_LINE_2,
         QT_TRANSLATE_NOOP("Menu", "Line Size &2"),
         QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 2"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_LINE_3,
         QT_TRANSLATE_NOOP("Menu", "Line Size &3"),
         QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 3"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_LINE_7,
         QT_TRANSLATE_NOOP("Menu", "Line Size &7"),
         QT_TRANSLATE_NOOP("Prompts", "Color annotation with line size 7"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_ERASER_1,
         QT_TRANSLATE_NOOP("Menu", "Eraser 1x1"),
         QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 1x1 brush"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_ERASER_3,
         QT_TRANSLATE_NOOP("Menu", "Eraser 3x3"),
         QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 3x3 brush"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_ERASER_5,
         QT_TRANSLATE_NOOP("Menu", "Eraser 5x5"),
         QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 5x5 brush"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_ERASER_9,
         QT_TRANSLATE_NOOP("Menu", "Eraser 9x9"),
         QT_TRANSLATE_NOOP("Prompts", "Erase the annotated color with 9x9 brush"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_PALETTE,
         QT_TRANSLATE_NOOP("Menu", "&Color..."),
         QT_TRANSLATE_NOOP("Prompts", "Select color from standard palette"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_SAVE_PALETTE,
         QT_TRANSLATE_NOOP("Menu", "Save &Palette..."),
         QT_TRANSLATE_NOOP("Prompts", "Save the recent colors as a named palette file"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_LOAD_PALETTE,
         QT_TRANSLATE_NOOP("Menu", "Loa&d Palette..."),
         QT_TRANSLATE_NOOP("Prompts", "Load a palette file's colors into the swatches"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_SHOW_MASK,
         QT_TRANSLATE_NOOP("Menu", "Show &Mask Only"),
         QT_TRANSLATE_NOOP("Prompts", "Display the colored mask image with/without the grey image"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_ZOOM_STEP_IN,
         QT_TRANSLATE_NOOP("Menu", "Zoom &In"),
         QT_TRANSLATE_NOOP("Prompts", "Zoom in one step about the middle"),
         QKeySequence::ZoomIn,
         {"Ctrl+="},
         false},
        {ID_ZOOM_STEP_OUT,
         QT_TRANSLATE_NOOP("Menu", "Zoom &Out"),
         QT_TRANSLATE_NOOP("Prompts", "Zoom out one step about the middle"),
         QKeySequence::ZoomOut,
         {},
         false},
        {ID_ZOOM_FIT,
         QT_TRANSLATE_NOOP("Menu", "Zoom to &Fit"),
         QT_TRANSLATE_NOOP("Prompts", "Fit the whole image into the pane"),
         QKeySequence::UnknownKey,
         {"Ctrl+0"},
         false},
        {ID_ZOOM_ACTUAL,
         QT_TRANSLATE_NOOP("Menu", "&Actual Size"),
         QT_TRANSLATE_NOOP("Prompts", "Show the image at 100 %: one image pixel per screen pixel"),
         QKeySequence::UnknownKey,
         {"Ctrl+1"},
         false},
        {ID_LINK_PANES,
         QT_TRANSLATE_NOOP("Menu", "&Link Panes"),
         QT_TRANSLATE_NOOP("Prompts", "Show the colorized image at the zoom and place of the "
                                      "canvas\nLink Panes"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_ORIGINAL_PANE,
         QT_TRANSLATE_NOOP("Menu", "&Original Image"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the Original Image"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_CANVAS_PANE,
         QT_TRANSLATE_NOOP("Menu", "&Grey Scale Image"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the Grey Scale Image"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_RESULT_PANE,
         QT_TRANSLATE_NOOP("Menu", "&Colorized Image"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the Colorized Image"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_REFERENCE_PANE,
         QT_TRANSLATE_NOOP("Menu", "&Reference Photo"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the Reference Photo"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_SEPARATE_WINDOWS,
         QT_TRANSLATE_NOOP("Menu", "S&eparate Windows"),
         QT_TRANSLATE_NOOP("Prompts",
                           "Show the images in three windows of their own beside the main window"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_TOOLBAR,
         QT_TRANSLATE_NOOP("Menu", "&Toolbar"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the toolbar\nToggle ToolBar"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_VIEW_STATUS_BAR,
         QT_TRANSLATE_NOOP("Menu", "&Status Bar"),
         QT_TRANSLATE_NOOP("Prompts", "Show or hide the status bar\nToggle StatusBar"),
         QKeySequence::UnknownKey,
         {},
         true},
        {ID_QUICK_START,
         QT_TRANSLATE_NOOP("Menu", "&Quick Start"),
         QT_TRANSLATE_NOOP("Prompts", "The five steps from a grey photo to a colorized one, "
                                      "with their keys\nQuick Start"),
         QKeySequence::HelpContents,
         {"F1"},
         false},
        {ID_APP_ABOUT,
         QT_TRANSLATE_NOOP("Menu", "&About Mirel..."),
         QT_TRANSLATE_NOOP("Prompts",
                           "Display program information, version number and copyright\nAbout"),
         QKeySequence::UnknownKey,
         {},
         false},
        {ID_FILE_NEW,
         nullptr,
         QT_TRANSLATE_NOOP("Prompts", "Create a new document\nNew"),
         QKeySequence::New,
         {},
         false},
    };
    return commands;
}

const CommandDef* FindCommand(unsigned id)
{
    for (const CommandDef& command : CommandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}

const std::vector<MenuDef>& MainMenu()
{
    static const std::vector<MenuDef> menu = {
        {QT_TRANSLATE_NOOP("Menu", "&File"),
         {ID_OPEN_IMAGE, ID_OPEN_REFERENCE, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
          ID_SEPARATOR, ID_SAVE_RESULT, ID_SAVE_SCRIBBLED, ID_SEPARATOR, ID_CLOSE_IMAGE,
          ID_SEPARATOR, ID_FILE_MRU_FILE1, ID_SEPARATOR, ID_APP_EXIT}},
        {QT_TRANSLATE_NOOP("Menu", "&Edit"),
         {ID_UNDO_OPERATION, ID_REDO_OPERATION, ID_SEPARATOR, ID_CLEAR_SCRIBBLES}},
        {QT_TRANSLATE_NOOP("Menu", "&Colorize"),
         {ID_SOLVE_FULL, ID_SOLVE_FAST, ID_SELECT_REGION, ID_SEPARATOR, ID_LIVE_PREVIEW,
          ID_REFINE_COLOURS, ID_EXACT_RECTANGLE, ID_SEPARATOR, ID_CANCEL_SOLVE}},
        {QT_TRANSLATE_NOOP("Menu", "&Tools"),
         {ID_TOOL_BRUSH,   ID_TOOL_ERASER,  ID_TOOL_PICKER,   ID_ZOOM_IN,   ID_ZOOM_OUT,
          ID_SEPARATOR,    ID_BRUSH_LARGER, ID_BRUSH_SMALLER, ID_SEPARATOR, ID_LINE_1,
          ID_LINE_2,       ID_LINE_3,       ID_LINE_7,        ID_SEPARATOR, ID_ERASER_1,
          ID_ERASER_3,     ID_ERASER_5,     ID_ERASER_9,      ID_SEPARATOR, ID_PALETTE,
          ID_SAVE_PALETTE, ID_LOAD_PALETTE}},
        {QT_TRANSLATE_NOOP("Menu", "&View"),
         {ID_SHOW_MASK, ID_SEPARATOR, ID_ZOOM_STEP_IN, ID_ZOOM_STEP_OUT, ID_ZOOM_FIT,
          ID_ZOOM_ACTUAL, ID_LINK_PANES, ID_SEPARATOR, ID_VIEW_ORIGINAL_PANE, ID_VIEW_CANVAS_PANE,
          ID_VIEW_RESULT_PANE, ID_VIEW_REFERENCE_PANE, ID_VIEW_SEPARATE_WINDOWS, ID_SEPARATOR,
          ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
        {QT_TRANSLATE_NOOP("Menu", "&Help"), {ID_QUICK_START, ID_APP_ABOUT}},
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

QList<QKeySequence> KeysOf(unsigned id)
{
    QList<QKeySequence> keys;
    const CommandDef* command = FindCommand(id);
    if (!command)
        return keys;
    if (command->standard != QKeySequence::UnknownKey)
        keys = QKeySequence::keyBindings(command->standard);
    for (const char* other : command->keys)
    {
        const QKeySequence key(QString::fromLatin1(other));
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

std::string CommandPrompt(unsigned id)
{
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16)
        return QT_TRANSLATE_NOOP("Prompts", "Open this photo with its scribbles again");
    const CommandDef* command = FindCommand(id);
    return command && command->prompt ? std::string(command->prompt) : std::string();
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
