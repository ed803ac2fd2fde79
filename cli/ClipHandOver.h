#pragma once

// mirel-colorize --clip: the process becomes mirel-colorize-clip with the same arguments, so that
// its exit status, its messages and its answer to signals are the clip tool's own. The clip tool
// lies beside mirel-colorize (in the build) or in the installed program folder
// (/usr/lib/mirel). Returns only when it cannot be started, with the exit status to end with,
// after saying why on stderr.
int HandOverToClipTool(char** argv);
