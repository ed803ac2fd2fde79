#pragma once
// The runtime folder Qt asks for (XDG_RUNTIME_DIR): a session usually sets it; without it Qt
// makes one of its own and says so on stderr at every start, which tells the user nothing.

// Before the application object is made: where XDG_RUNTIME_DIR is not set, makes the folder Qt
// would take (runtime-USER in the temporary folder, for the user alone) and names it in the
// environment. A folder there that is not the user's own is left to Qt, which says why.
void PrepareRuntimeFolder();
