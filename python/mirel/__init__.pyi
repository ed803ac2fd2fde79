import os
from typing import Callable, Iterable, Iterator, List, Mapping, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

class CancelledError(Exception):
    """The progress callable of colorize or colorize_clip returned False."""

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

class ClipRun(Iterator[npt.NDArray[np.uint8]]):
    """The results of colorize_clip, one frame after another, in order."""

    cuts: Optional[List[int]]
    """Frame numbers after which a scene cut was found, once the last frame has come."""
    unreached: Optional[List[Tuple[int, int]]]
    """(first, last) numbers of frames no keyframe reaches, once the last frame has come."""

    def __iter__(self) -> "ClipRun": ...
    def __next__(self) -> npt.NDArray[np.uint8]: ...
    def close(self) -> None:
        """Stop the run; no further frame comes."""

def colorize_clip(
    frames: Iterable[npt.NDArray[np.uint8]],
    keyframes: Mapping[int, npt.NDArray[np.uint8]],
    quality: bool = False,
    threads: int = 0,
    frame_range: Optional[Tuple[int, int]] = None,
    start: int = 0,
    frame_count: Optional[int] = None,
    progress: Optional[Callable[[float], Optional[bool]]] = None,
) -> ClipRun:
    """Colourise a grey clip (frames H x W, or H x W x 3 RGB) from keyframes' scribbles.

    keyframes maps frame numbers (counted from start) to H x W x 3 RGB scribbles on black.
    Yields a new H x W x 3 uint8 RGB array a frame, equal byte for byte to mirel-colorize --clip.
    progress gets the fraction of the frames come and cancels by returning False (CancelledError).
    """

def read_image(path: Union[str, os.PathLike[str]]) -> npt.NDArray[np.uint8]:
    """Read an image file as an H x W x 3 uint8 RGB array, as mirel-colorize reads its inputs."""

def write_image(path: Union[str, os.PathLike[str]], image: npt.NDArray[np.uint8]) -> None:
    """Write an H x W x 3 RGB (or H x W grey) uint8 array, as mirel-colorize writes OUT."""
