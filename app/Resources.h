#pragma once
// The workbench's resources as data: the menu, the two toolbars, the accelerators and the string
// table of command prompts. The frame builds its widgets from these tables.

#include <string>
#include <vector>

#include "platform/CommandIds.h"

// Separator in a toolbar or menu table.
constexpr unsigned ID_SEPARATOR = 0;

// Template string fields.
extern const char* const kAppTitle;        // main window's title
extern const char* const kUntitledName;    // document name before the mask has a file
extern const char* const kMaskDefaultSuffix; // the colour-mask document's extension
extern const char* const kIdleStatusText;  // the message pane when nothing else is shown
extern const char* const kRecentFileLabel; // greyed placeholder of an empty recent-file list

constexpr int kRecentFileCount = 4;

struct MenuItem
{
    const char* text; // nullptr for a separator
    unsigned id;
};

struct MenuDef
{
    const char* title;
    std::vector<MenuItem> items;
};

// Menu 128. The placeholder item ID_FILE_MRU_FILE1 stands where the recent files go.
const std::vector<MenuDef>& MainMenu();

// Button orders, ID_SEPARATOR between groups.
const std::vector<unsigned>& MainToolbarButtons();
const std::vector<unsigned>& PaletteButtons();

struct Accelerator
{
    const char* keys; // portable QKeySequence text
    unsigned id;
};

// The accelerators the program acts on.
const std::vector<Accelerator>& Accelerators();

// The string-table prompt of a command ("status text\ntooltip" or just the status text);
// empty for an id without a prompt.
std::string CommandPrompt(unsigned id);
// The part shown in the status bar: the prompt before "\n".
std::string StatusTextOf(const std::string& prompt);
// The button's tooltip: the text after "\n" when there is one, otherwise the whole prompt.
std::string ToolTipOf(const std::string& prompt);
