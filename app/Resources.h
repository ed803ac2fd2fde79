#pragma once
// The workbench's resources as data: the commands (menu text, prompt, keys, check), the menus'
// and the two toolbars' orders. The main window builds its actions from these tables.

#include <string>
#include <vector>

#include <QKeySequence>
#include <QList>

#include "view/CommandIds.h"

// Separator in a toolbar or menu table.
constexpr unsigned ID_SEPARATOR = 0;

// Texts, translated in the "Menu" context.
extern const char* const kAppTitle;          // main window's title
extern const char* const kUntitledName;      // document name before the mask has a file
extern const char* const kMaskDefaultSuffix; // the colour-mask document's extension
extern const char* const kIdleStatusText;    // the message pane when nothing else is shown
extern const char* const kRecentFileLabel;   // greyed placeholder of an empty recent-file list

constexpr int kRecentFileCount = 4;

// A command as the menus, the toolbars and the keys show it, in one row: the Edit menu's
// Undo and Redo change their text as the view says, the rest is as written here.
struct CommandDef
{
    unsigned id;
    const char* menuText; // nullptr: in no menu; translated in the "Menu" context
    // "status text\ntooltip" or just the status text; nullptr for none. Translated in the
    // "Prompts" context.
    const char* prompt;
    QKeySequence::StandardKey standard; // the platform's key; QKeySequence::UnknownKey for none
    std::vector<const char*> keys;      // further keys, portable QKeySequence texts
    bool checkable;                     // its item and button show a check
};
const std::vector<CommandDef>& CommandTable();
// The row of `id`; nullptr for an id without one.
const CommandDef* FindCommand(unsigned id);

struct MenuDef
{
    const char* title;
    std::vector<unsigned> items; // command ids, ID_SEPARATOR between groups
};

// File, Edit, Colorize, Tools, View, Help. The placeholder item ID_FILE_MRU_FILE1 stands where
// the recent files go.
const std::vector<MenuDef>& MainMenu();

// Button orders, ID_SEPARATOR between groups.
const std::vector<unsigned>& MainToolbarButtons();
const std::vector<unsigned>& PaletteButtons();

// Every key of a command, the standard ones first; empty for a command without one.
QList<QKeySequence> KeysOf(unsigned id);

// The prompt of a command ("status text\ntooltip" or just the status text); empty for an id
// without a prompt. Translated in the "Prompts" context.
std::string CommandPrompt(unsigned id);
// The part shown in the status bar: the prompt before "\n".
std::string StatusTextOf(const std::string& prompt);
// The button's tooltip: the text after "\n" when there is one, otherwise the whole prompt.
std::string ToolTipOf(const std::string& prompt);
