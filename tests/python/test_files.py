"""Image files through the module as the batch tool reads and writes them, and the command
python3 -m mirel GREY MASK OUT beside mirel-colorize IMAGE MASK OUT."""

import os
import subprocess
import sys

import numpy as np
import pytest

import mirel
from conftest import run_batch_tool


def test_read_image_gives_the_batch_tools_pixels_in_rgb(scene):
    np.testing.assert_array_equal(mirel.read_image(scene.colour_file), scene.colour)
    grey = mirel.read_image(scene.grey_file)
    assert grey.shape == (61, 97, 3)
    np.testing.assert_array_equal(grey, np.dstack([scene.grey] * 3))


def test_write_image_then_read_image_keeps_every_pixel(scene):
    for name, image in [("colour.png", scene.colour), ("grey.png", scene.grey)]:
        path = scene.folder / name
        mirel.write_image(path.as_posix(), image)
        expected = image if image.ndim == 3 else np.dstack([image] * 3)
        np.testing.assert_array_equal(mirel.read_image(path.as_posix()), expected)


def _batch_tool_reason(*args):
    run = run_batch_tool(*args)
    assert run.returncode == 1
    return run.stderr.rstrip("\n").split(": ", 2)[2]


def test_file_errors_carry_the_batch_tools_reasons(scene):
    missing = scene.folder / "missing.png"
    with pytest.raises(mirel.ImageFileError) as read:
        mirel.read_image(str(missing))
    assert read.value.filename == str(missing)
    assert read.value.strerror == _batch_tool_reason(missing, scene.mask_file, "out.png")
    assert str(read.value) == f"'{missing}': {read.value.strerror}"
    assert isinstance(read.value, OSError)

    nowhere = scene.folder / "no-such-folder" / "out.png"
    with pytest.raises(mirel.ImageFileError) as written:
        mirel.write_image(str(nowhere), scene.colour)
    assert written.value.strerror == _batch_tool_reason(scene.grey_file, scene.mask_file, nowhere)


def _module_command(*args):
    return subprocess.run([sys.executable, "-m", "mirel", *map(str, args)],
                          capture_output=True, text=True, env=os.environ)


@pytest.mark.parametrize("options", [[], ["--scale", "4", "--quality"],
                                     ["--region", "10,8,40,30", "--threads", "2"]],
                         ids=["full", "quality_fast", "region"])
def test_the_command_writes_the_batch_tools_file(scene, options):
    ours, theirs = scene.folder / "ours.png", scene.folder / "theirs.png"
    command = _module_command(scene.grey_file, scene.mask_file, ours, *options)
    assert command.returncode == 0, command.stderr
    assert run_batch_tool(scene.grey_file, scene.mask_file, theirs, *options).returncode == 0
    assert ours.read_bytes() == theirs.read_bytes()


def test_the_command_names_the_file_and_why_it_failed(scene):
    missing = scene.folder / "missing.png"
    command = _module_command(scene.grey_file, missing, scene.folder / "out.png")
    assert command.returncode == 1
    reason = _batch_tool_reason(scene.grey_file, missing, "out.png")
    assert command.stderr == f"mirel: MASK '{missing}': {reason}\n"


def test_the_command_refuses_a_malformed_command_line(scene):
    command = _module_command(scene.grey_file, scene.mask_file, "out.png", "--scale", "0")
    assert command.returncode == 2
    assert "--scale: '0' is not a whole number of 1 or more" in command.stderr
