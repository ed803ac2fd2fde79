import os
from typing import Callable, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

class CancelledError(Exception):
    """The progress callable of colorize returned False."""

class ImageFileError(OSError):
    """An image file could not be read or written."""

    filename: str
    strerror: str

def colorize(
    grey: npt.NDArray[np.uint8],
    scribbles: npt.NDArray[np.uint8],
    scale: int = 1,
    quality: bool = False,
    region: Optional[Tuple[int, int, int, int]] = None,
    threads: int = 0,
    progress: Optional[Callable[[float], Optional[bool]]] = None,
) -> npt.NDArray[np.uint8]:
    """Colourise grey (H x W, or H x W x 3 RGB) from scribbles (H x W x 3 RGB on black).

    Returns a new H x W x 3 uint8 RGB array, equal byte for byte to mirel-colorize's result.
    progress gets the fraction done and cancels the run by returning False (CancelledError).
    """

def read_image(path: Union[str, os.PathLike[str]]) -> npt.NDArray[np.uint8]:
    """Read an image file as an H x W x 3 uint8 RGB array, as mirel-colorize reads its inputs."""

def write_image(path: Union[str, os.PathLike[str]], image: npt.NDArray[np.uint8]) -> None:
    """Write an H x W x 3 RGB (or H x W grey) uint8 array, as mirel-colorize writes OUT."""
