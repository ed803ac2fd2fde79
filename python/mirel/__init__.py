"""Colourise grey photographs from colour scribbles, as the mirel-colorize batch tool does.

    >>> import mirel
    >>> grey = mirel.read_image("photo.png")          # H x W x 3 uint8, RGB
    >>> scribbles = mirel.read_image("scribbles.png")  # scribble colours on black
    >>> result = mirel.colorize(grey, scribbles, scale=4)
    >>> mirel.write_image("colorized.png", result)

A clip is colourised from the scribbles of a few of its frames, one result after another:

    >>> for number, colour in enumerate(mirel.colorize_clip(frames, {0: scribbles})):
    ...     mirel.write_image(f"out/{number:06d}.png", colour)

Arrays are NumPy uint8 arrays in RGB order. colorize and colorize_clip release the interpreter
while they solve, so other threads go on. python3 -m mirel GREY MASK OUT runs colorize as a
command.
"""

from ._mirel import (
    CancelledError,
    ClipRun,
    ImageFileError,
    __version__,
    colorize,
    colorize_clip,
    read_image,
    write_image,
)

__all__ = [
    "CancelledError",
    "ClipRun",
    "ImageFileError",
    "colorize",
    "colorize_clip",
    "read_image",
    "write_image",
]
