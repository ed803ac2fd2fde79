#pragma once
// Identifiers of the workbench's commands, as the menus, the toolbars and the keys use them. The
// numbers are part of the program's interface: keep them.

// The view's commands.
constexpr unsigned ID_UNDO_OPERATION = 32772;
constexpr unsigned ID_REDO_OPERATION = 32773;
constexpr unsigned ID_OPEN_IMAGE = 32774;
constexpr unsigned ID_LINE_1 = 32777;
constexpr unsigned ID_LINE_2 = 32778;
constexpr unsigned ID_LINE_3 = 32780;
constexpr unsigned ID_LINE_7 = 32781;
constexpr unsigned ID_PALETTE = 32782;
constexpr unsigned ID_CLOSE_IMAGE = 32783;
constexpr unsigned ID_SOLVE_FULL = 32785;
constexpr unsigned ID_CLEAR_SCRIBBLES = 32786;
constexpr unsigned ID_ERASER_1 = 32788;
constexpr unsigned ID_ERASER_3 = 32789;
constexpr unsigned ID_ERASER_5 = 32790;
constexpr unsigned ID_SHOW_MASK = 32791;
constexpr unsigned ID_SAVE_RESULT = 32792;
constexpr unsigned ID_ERASER_9 = 32794;
constexpr unsigned ID_SAVE_SCRIBBLED = 32795;
constexpr unsigned ID_ZOOM_IN = 32796;
constexpr unsigned ID_ZOOM_OUT = 32797;
constexpr unsigned ID_SOLVE_FAST = 32802;
constexpr unsigned ID_SELECT_REGION = 32803;
constexpr unsigned ID_ZOOM_FIT = 32930;     // the whole image fitted to the canvas pane
constexpr unsigned ID_ZOOM_ACTUAL = 32931;  // one image pixel per device pixel
constexpr unsigned ID_SAVE_PALETTE = 32932; // the swatches as a palette file
constexpr unsigned ID_LOAD_PALETTE = 32933;
constexpr unsigned ID_OPEN_REFERENCE = 32934; // a colour photo to pick colours from
constexpr unsigned ID_TOOL_BRUSH = 32936;     // the line tool at its last size
constexpr unsigned ID_TOOL_ERASER = 32937;    // the eraser at its last size
constexpr unsigned ID_TOOL_PICKER = 32938;    // a click on the canvas picks the photo's colour
constexpr unsigned ID_BRUSH_LARGER = 32939;   // the line's or eraser's next size up
constexpr unsigned ID_BRUSH_SMALLER = 32940;
constexpr unsigned ID_ZOOM_STEP_IN = 32941; // one step of the fine zoom ratios, at the middle
constexpr unsigned ID_ZOOM_STEP_OUT = 32942;
constexpr unsigned ID_LINK_PANES = 32943;  // the result follows the canvas's zoom and place
constexpr unsigned ID_QUICK_START = 32944; // Help > Quick Start: the five steps and their keys

// A clip's commands (the application's clip controls carry them out).
constexpr unsigned ID_OPEN_CLIP = 32945;     // a video, a folder of frames or a clip's scribbles
constexpr unsigned ID_EXPORT_CLIP = 32946;   // the colourised clip as a video or frames
constexpr unsigned ID_COLORIZE_CLIP = 32947; // the whole clip in the background
constexpr unsigned ID_PREVIOUS_KEYFRAME = 32948;
constexpr unsigned ID_NEXT_KEYFRAME = 32949;

// The framework's standard commands that the program acts on or shows.
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// The main window's own: the panes shown or hidden, and the layout of separate windows.
constexpr unsigned ID_VIEW_ORIGINAL_PANE = 32900;
constexpr unsigned ID_VIEW_CANVAS_PANE = 32901;
constexpr unsigned ID_VIEW_RESULT_PANE = 32902;
constexpr unsigned ID_VIEW_SEPARATE_WINDOWS = 32903;
constexpr unsigned ID_VIEW_REFERENCE_PANE = 32935;

// The background runs' commands.
constexpr unsigned ID_CANCEL_SOLVE = 32910;
constexpr unsigned ID_LIVE_PREVIEW = 32911;
constexpr unsigned ID_REFINE_COLOURS = 32912;
constexpr unsigned ID_EXACT_RECTANGLE = 32913;
