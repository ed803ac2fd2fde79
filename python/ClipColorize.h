#pragma once
// mirel.colorize_clip: a clip colourised from the scribbles of a few of its frames, by the
// engine's clip colouriser, as mirel-colorize --clip colourises one.

#include <pybind11/pybind11.h>

namespace mirel_python
{
// Adds colorize_clip and the type of what it returns, ClipRun, to the module.
void AddClipColorize(pybind11::module_& module);
} // namespace mirel_python
