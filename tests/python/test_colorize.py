"""mirel.colorize against the batch tool on the same images, byte for byte; its arguments, its
errors in the batch tool's words, the progress callable and cancelling."""

import threading

import numpy as np
import pytest

import mirel
from conftest import run_batch_tool, write_pnm

# (keyword arguments of colorize, the batch tool's options for the same run)
RUNS = {
    "full": ({}, []),
    "fast": ({"scale": 4}, ["--scale", "4"]),
    "quality": ({"quality": True}, ["--quality"]),
    "quality_fast": ({"quality": True, "scale": 4}, ["--quality", "--scale", "4"]),
    "region": ({"region": (10, 8, 40, 30)}, ["--region", "10,8,40,30"]),
    "region_to_the_edges": ({"region": (50, 20, 0, 0), "scale": 2},
                            ["--region", "50,20,0,0", "--scale", "2"]),
    "quality_region": ({"region": (10, 8, 40, 30), "quality": True},
                       ["--region", "10,8,40,30", "--quality"]),
    "serial": ({"threads": 1}, ["--threads", "1"]),
}


@pytest.mark.parametrize("run", RUNS.values(), ids=RUNS.keys())
def test_each_run_gives_the_batch_tools_result(scene, run):
    arguments, options = run
    result = mirel.colorize(scene.grey, scene.scribbles, **arguments)
    assert result.shape == scene.scribbles.shape and result.dtype == np.uint8
    np.testing.assert_array_equal(result, scene.batch_result(*options))


def test_the_result_is_in_rgb_order(scene):
    result = mirel.colorize(scene.grey, scene.scribbles).astype(int)
    barn = result[35:45, 65:80]
    assert (barn[..., 0] > barn[..., 2] + 40).all(), "the barn's red scribble comes out red"


# Ways to hand over the same photograph: its grey levels in any layout NumPy has, or its colours,
# converted to grey as the batch tool converts a colour file.
GREY_FORMS = {
    "grey": lambda s: s.grey,
    "grey_with_one_channel": lambda s: s.grey[..., np.newaxis],
    "fortran_order": lambda s: np.asfortranarray(s.grey),
    "every_other_column_of_a_wider_one": lambda s: np.repeat(s.grey, 2, axis=1)[:, ::2],
    "a_window_of_a_larger_one": lambda s: np.pad(s.grey, 5)[5:-5, 5:-5],
}


@pytest.mark.parametrize("form", GREY_FORMS.values(), ids=GREY_FORMS.keys())
def test_any_layout_of_the_grey_levels_gives_the_same_result(scene, form):
    np.testing.assert_array_equal(mirel.colorize(form(scene), scene.scribbles),
                                  scene.batch_result())


def test_a_colour_photograph_is_made_grey_as_the_batch_tool_makes_it(scene):
    expected = scene.batch_result(image=scene.colour_file)
    np.testing.assert_array_equal(mirel.colorize(scene.colour, scene.scribbles), expected)
    rgba = np.dstack([scene.colour, np.full(scene.grey.shape, 7, np.uint8)])
    np.testing.assert_array_equal(mirel.colorize(rgba, scene.scribbles), expected)


def test_the_scribbles_alpha_is_ignored_as_the_batch_tool_drops_it(scene):
    alpha = np.random.default_rng(1).integers(0, 256, scene.grey.shape, dtype=np.uint8)
    rgba = np.dstack([scene.scribbles, alpha])
    np.testing.assert_array_equal(mirel.colorize(scene.grey, rgba), scene.batch_result())


def test_the_inputs_stay_as_they_were_and_the_result_is_a_new_array(scene):
    grey, scribbles = scene.grey.copy(), scene.scribbles.copy()
    result = mirel.colorize(scene.grey, scene.scribbles, quality=True)
    np.testing.assert_array_equal(scene.grey, grey)
    np.testing.assert_array_equal(scene.scribbles, scribbles)
    assert result.flags.owndata and result.flags.c_contiguous and result.flags.writeable


# (keyword arguments, exception, message)
ERRORS = {
    "scribbles_of_another_size": (
        {"scribbles": np.zeros((10, 20, 3), np.uint8)}, ValueError,
        "scribbles is 20x10 but grey is 97x61"),
    "region_outside_the_image": (
        {"region": (97, 0, 1, 1)}, ValueError,
        "region 97,0,1,1 does not lie inside the 97x61 image"),
    "region_reaching_past_the_edge": (
        {"region": (90, 0, 10, 10)}, ValueError,
        "region 90,0,10,10 does not lie inside the 97x61 image"),
    "scale_larger_than_the_image": (
        {"scale": 64}, ValueError,
        "scale 64 needs at least 64x64 pixels to solve on, but grey is 97x61"),
    "scale_larger_than_the_region": (
        {"scale": 4, "region": (0, 0, 3, 10)}, ValueError,
        "scale 4 needs at least 4x4 pixels to solve on, but the region is 3x10"),
    "scale_zero": ({"scale": 0}, ValueError, "scale 0 is not a whole number of 1 or more"),
    "threads_below_zero": (
        {"threads": -1}, ValueError,
        "threads -1 is not a whole number of 0 or more (0 for every core)"),
    "region_below_zero": (
        {"region": (-1, 0, 5, 5)}, ValueError,
        "region (-1, 0, 5, 5) is not (x, y, width, height): four whole numbers of 0 or more"),
    "grey_of_floats": (
        {"grey": np.zeros((61, 97))}, TypeError, "grey must be an array of uint8, not of float64"),
    "scribbles_without_colour": (
        {"scribbles": np.zeros((61, 97), np.uint8)}, ValueError,
        "scribbles must be H x W x 3 (RGB) or H x W x 4 (RGBA), not of shape (61, 97)"),
    "grey_of_two_channels": (
        {"grey": np.zeros((61, 97, 2), np.uint8)}, ValueError,
        "grey must be H x W, or H x W x 1, 3 (RGB) or 4 (RGBA), not of shape (61, 97, 2)"),
    "empty_grey": (
        {"grey": np.zeros((0, 97), np.uint8)}, ValueError, "grey is empty: its shape is (0, 97)"),
    "progress_not_callable": ({"progress": 0.5}, TypeError, "progress must be callable or None"),
}


@pytest.mark.parametrize("error", ERRORS.values(), ids=ERRORS.keys())
def test_unusable_arguments_raise_with_a_message_that_names_them(scene, error):
    changes, exception, message = error
    arguments = {"grey": scene.grey, "scribbles": scene.scribbles, **changes}
    with pytest.raises(exception) as raised:
        mirel.colorize(**arguments)
    assert str(raised.value) == message


def test_the_messages_for_the_images_are_the_batch_tools_with_the_arguments_names(scene):
    small = scene.folder / "small.ppm"
    write_pnm(small, np.zeros((10, 20, 3), np.uint8))
    run = run_batch_tool(scene.grey_file, small, scene.folder / "out.png")
    assert run.stderr == f"mirel-colorize: MASK '{small}' is 20x10 but IMAGE is 97x61\n"
    with pytest.raises(ValueError, match=r"^scribbles is 20x10 but grey is 97x61$"):
        mirel.colorize(scene.grey, np.zeros((10, 20, 3), np.uint8))


def test_progress_rises_to_one_on_the_calling_thread(scene):
    reports = []
    mirel.colorize(scene.grey, scene.scribbles, quality=True,
                   progress=lambda f: reports.append((f, threading.get_ident())))
    fractions = [f for f, _ in reports]
    assert fractions and fractions == sorted(fractions)
    assert 0 <= fractions[0] and fractions[-1] == 1.0
    assert {thread for _, thread in reports} == {threading.get_ident()}


@pytest.mark.parametrize("answer", [False, 0], ids=["False", "zero"])
def test_a_false_answer_from_progress_cancels_the_run(scene, answer):
    reports = []

    def progress(fraction):
        reports.append(fraction)
        return answer if len(reports) == 2 else True

    with pytest.raises(mirel.CancelledError):
        mirel.colorize(scene.grey, scene.scribbles, progress=progress)
    assert len(reports) == 2, "no report comes after the cancel"


def test_cancelling_at_the_last_report_still_cancels(scene):
    with pytest.raises(mirel.CancelledError):
        mirel.colorize(scene.grey, scene.scribbles, progress=lambda f: f < 1.0)


def test_an_exception_in_progress_stops_the_run_and_comes_through(scene):
    reports = []

    def progress(fraction):
        reports.append(fraction)
        raise KeyError("stop here")

    with pytest.raises(KeyError, match="stop here"):
        mirel.colorize(scene.grey, scene.scribbles, progress=progress)
    assert len(reports) == 1
