#pragma once

// Keeps the image library from starting threads of its own (cv::setNumThreads(1)), as the batch
// tool does. Its thread pool starts them inside any call that it spreads out, such as the colour
// conversion of a newly opened photo, and ends the process when the system starts no more (under
// a process or memory limit); the workbench's own threads are started where a failure can be
// answered. Called once, before any photo is opened.
void KeepLibraryThreadsOff();
