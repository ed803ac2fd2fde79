"""Colourise grey photographs from colour scribbles, as the mirel-colorize batch tool does.

    >>> import mirel
    >>> grey = mirel.read_image("photo.png")          # H x W x 3 uint8, RGB
    >>> scribbles = mirel.read_image("scribbles.png")  # scribble colours on black
    >>> result = mirel.colorize(grey, scribbles, scale=4)
    >>> mirel.write_image("colorized.png", result)

Arrays are NumPy uint8 arrays in RGB order. colorize releases the interpreter while it solves,
so threads colourise several photos at once. python3 -m mirel GREY MASK OUT runs it as a command.
"""

from ._mirel import CancelledError, ImageFileError, __version__, colorize, read_image, write_image

__all__ = ["CancelledError", "ImageFileError", "colorize", "read_image", "write_image"]
