#pragma once
// Identifiers of the workbench's commands and private messages, as the toolbars, the menu and the
// image windows' callbacks use them. The numbers are part of the program's interface: keep them.

// Private messages, sent synchronously to the main frame's active view (WM_FIT_FRAME: to the frame).
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_CANVAS_STROKE = WM_USER + 100;
constexpr unsigned WM_FIT_FRAME = WM_USER + 101;
constexpr unsigned WM_PICK_ORIGINAL = WM_USER + 102;
constexpr unsigned WM_PICK_RESULT = WM_USER + 103;
constexpr unsigned WM_CANVAS_ERASE = WM_USER + 104;
constexpr unsigned WM_SOLVER_PROGRESS = WM_USER + 105;
constexpr unsigned WM_APPLY_ZOOM = WM_USER + 106;
constexpr unsigned WM_TRACK_SELECTION = WM_USER + 107;
constexpr unsigned WM_SOLVE_SELECTION = WM_USER + 108;
// The canvas drag's release, also a lost one: sent before WM_APPLY_ZOOM.
constexpr unsigned WM_CANVAS_RELEASE = WM_USER + 109;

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

// The framework's standard commands that the program acts on or shows.
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
