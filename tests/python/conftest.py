"""What the module's tests share: a small scribbled scene as arrays and as files, and the batch
tool run on files, whose result the module must give byte for byte."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

BATCH_TOOL = os.environ.get("MIREL_COLORIZE_EXE", "mirel-colorize")


def write_pnm(path, image):
    """A binary PGM (H x W) or PPM (H x W x 3, RGB): formats simple enough to need no library."""
    image = np.ascontiguousarray(image, dtype=np.uint8)
    magic = b"P5" if image.ndim == 2 else b"P6"
    height, width = image.shape[:2]
    Path(path).write_bytes(magic + b"\n%d %d\n255\n" % (width, height) + image.tobytes())


def read_ppm(path):
    """The RGB pixels of a binary PPM that the batch tool wrote."""
    data = Path(path).read_bytes()
    fields, offset = [], 0
    while len(fields) < 4:
        while data[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[offset:end])
        offset = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    width, height = int(fields[1]), int(fields[2])
    pixels = data[offset + 1:]
    return np.frombuffer(pixels, np.uint8, width * height * 3).reshape(height, width, 3)


def run_batch_tool(*args):
    return subprocess.run([BATCH_TOOL, *map(str, args)], capture_output=True, text=True)


class Scene:
    """A 97 x 61 photograph (not a multiple of the fast run's 4) of a few regions of their own
    grey, grain on them, and four colours scribbled across them; as arrays and as files."""

    def __init__(self, folder):
        rng = np.random.default_rng(23)
        height, width = 61, 97
        y, x = np.mgrid[0:height, 0:width]
        colour = np.zeros((height, width, 3), np.int32)
        colour[...] = (90, 110, 140)  # sky
        colour[y > 35] = (70, 120, 50)  # field
        colour[(x - 30) ** 2 + (y - 20) ** 2 < 120] = (230, 200, 60)  # sun
        colour[(x > 60) & (x < 85) & (y > 25) & (y < 50)] = (160, 40, 30)  # barn
        colour += rng.integers(-12, 13, size=colour.shape)
        self.colour = np.clip(colour, 0, 255).astype(np.uint8)
        self.grey = self.colour @ np.array([0.299, 0.587, 0.114])
        self.grey = np.clip(np.rint(self.grey), 0, 255).astype(np.uint8)

        self.scribbles = np.zeros((height, width, 3), np.uint8)
        self.scribbles[8:10, 50:90] = (40, 90, 220)  # blue sky
        self.scribbles[45:47, 5:55] = (30, 170, 40)  # green field
        self.scribbles[18:22, 28:32] = (250, 210, 20)  # yellow sun
        self.scribbles[30:45, 70:72] = (200, 30, 30)  # red barn

        folder = Path(folder)
        self.grey_file = folder / "grey.pgm"
        self.colour_file = folder / "colour.ppm"
        self.mask_file = folder / "mask.ppm"
        self.folder = folder
        write_pnm(self.grey_file, self.grey)
        write_pnm(self.colour_file, self.colour)
        write_pnm(self.mask_file, self.scribbles)

    def batch_result(self, *options, image=None):
        """The batch tool's result on the scene's files, RGB."""
        out = self.folder / "batch.ppm"
        run = run_batch_tool(image or self.grey_file, self.mask_file, out, *options)
        assert run.returncode == 0, run.stderr
        return read_ppm(out)


@pytest.fixture
def scene(tmp_path):
    return Scene(tmp_path)
