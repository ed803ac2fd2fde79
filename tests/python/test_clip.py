"""mirel.colorize_clip against the batch tool's --clip on the same small clip, frame for frame and
byte for byte; the forms frames may take, its arguments, its errors, progress and cancelling."""

import _thread
import threading

import numpy as np
import pytest

import mirel
from conftest import run_batch_tool, write_pnm

FIRST_NUMBER = 1  # the clip's files are numbered from 1, as ffmpeg numbers a video's frames
FRAMES = 14
CUT_AFTER = 8  # frames 9 to 14 are another shot


class Clip:
    """A 64 x 48 clip of two shots: a bright box sliding over a graded wall, then a dark disc
    rising over grain. Keyframes 1 and 12 are scribbled; as arrays and as numbered files."""

    def __init__(self, folder):
        rng = np.random.default_rng(7)
        height, width = 48, 64
        y, x = np.mgrid[0:height, 0:width]
        self.frames = []
        for t in range(FRAMES):
            if t < CUT_AFTER:
                frame = 40 + x * 2 + rng.integers(0, 4, (height, width))
                frame[10:24, 6 + 3 * t:20 + 3 * t] = 215
            else:
                frame = 150 + rng.integers(-10, 11, (height, width))
                frame[(x - 32) ** 2 + (y - 34 + 2 * (t - CUT_AFTER)) ** 2 < 90] = 30
            self.frames.append(np.clip(frame, 0, 255).astype(np.uint8))

        self.keyframes = {}
        first = np.zeros((height, width, 3), np.uint8)
        first[14:18, 9:16] = (230, 60, 40)  # the box
        first[36:40, 4:60] = (40, 120, 200)  # the wall
        self.keyframes[1] = first
        twelfth = np.zeros((height, width, 3), np.uint8)
        twelfth[24:27, 30:35] = (250, 220, 30)  # the disc
        twelfth[4:7, 5:58] = (60, 170, 60)  # the grain around it
        self.keyframes[12] = twelfth

        self.folder = folder
        (folder / "frames").mkdir()
        for number, frame in enumerate(self.frames, FIRST_NUMBER):
            write_pnm(folder / "frames" / f"f{number:03d}.pgm", frame)

    def batch_frames(self, *options, keyframes=None):
        """The batch tool's frames for the clip's files (the frames asked for), RGB, and its
        summary on stderr."""
        keyframes = self.keyframes if keyframes is None else keyframes
        masks = self.folder / f"keyframes-{len(list(self.folder.iterdir()))}"
        masks.mkdir()
        for number, mask in keyframes.items():
            write_pnm(masks / f"{number:06d}.ppm", mask)
        out = masks.with_name(masks.name + "-out")
        run = run_batch_tool("--clip", self.folder / "frames" / "f%03d.pgm", "--keyframes", masks,
                             out, *options)
        assert run.returncode == 0, run.stderr
        return [mirel.read_image(path) for path in sorted(out.iterdir())], run.stderr


@pytest.fixture
def clip(tmp_path):
    return Clip(tmp_path)


def colorize(clip, **arguments):
    arguments = {"frames": clip.frames, "keyframes": clip.keyframes, "start": FIRST_NUMBER,
                 **arguments}
    return list(mirel.colorize_clip(**arguments))


def assert_same_frames(actual, expected):
    assert len(actual) == len(expected)
    for number, (ours, theirs) in enumerate(zip(actual, expected)):
        assert ours.shape == theirs.shape and ours.dtype == np.uint8
        np.testing.assert_array_equal(ours, theirs, err_msg=f"the {number + 1}th frame")


# (keyword arguments of colorize_clip, the batch tool's options for the same run)
RUNS = {
    "exact": ({}, []),
    "quality": ({"quality": True}, ["--quality"]),
    "frame_range": ({"frame_range": (4, 10)}, ["--frames", "4-10"]),
    "serial": ({"threads": 1}, ["--threads", "1"]),
}


@pytest.mark.parametrize("run", RUNS.values(), ids=RUNS.keys())
def test_each_run_gives_the_batch_tools_frames(clip, run):
    arguments, options = run
    expected, _ = clip.batch_frames(*options)
    assert_same_frames(colorize(clip, **arguments), expected)


def test_the_results_carry_the_keyframes_colours_in_rgb_order(clip):
    results = colorize(clip)
    box = results[4][12:22, 20:32].astype(int)  # frame 5: the box has slid on 12 pixels
    assert (box[..., 0] > box[..., 2] + 40).mean() > 0.9, "the box keeps its red"
    disc = results[9][28:36, 28:36].astype(int)  # frame 10, two frames before its keyframe
    assert (disc[..., 0] > disc[..., 2] + 40).mean() > 0.9, "the disc has its yellow already"


# Ways to hand over the same clip; colour frames are made grey as the batch tool makes them.
FRAME_FORMS = {
    "array_of_frames": lambda c: {"frames": np.stack(c.frames)},
    "generator_with_frame_count": lambda c: {"frames": (f for f in c.frames),
                                             "frame_count": FRAMES},
    "rgb_frames": lambda c: {"frames": [np.dstack([f] * 3) for f in c.frames]},
    "rgba_frames_and_keyframes": lambda c: {
        "frames": [np.dstack([f] * 3 + [np.full_like(f, 9)]) for f in c.frames],
        "keyframes": {n: np.dstack([m, np.full(m.shape[:2], 200, np.uint8)])
                      for n, m in c.keyframes.items()}},
    "frames_as_slices_of_wider_ones": lambda c: {
        "frames": [np.repeat(f, 2, axis=1)[:, ::2] for f in c.frames]},
    "numpy_integers_as_frame_numbers": lambda c: {
        "keyframes": {np.int64(n): m for n, m in c.keyframes.items()}},
}


@pytest.mark.parametrize("form", FRAME_FORMS.values(), ids=FRAME_FORMS.keys())
def test_any_form_of_the_frames_gives_the_same_results(clip, form):
    assert_same_frames(colorize(clip, **form(clip)), colorize(clip))


def test_frames_are_numbered_from_start(clip):
    renumbered = {number - FIRST_NUMBER: mask for number, mask in clip.keyframes.items()}
    assert_same_frames(list(mirel.colorize_clip(clip.frames, renumbered)), colorize(clip))


def test_the_cuts_and_the_frames_no_keyframe_reaches_are_the_batch_tools(clip):
    run = mirel.colorize_clip(clip.frames, clip.keyframes, start=FIRST_NUMBER)
    assert run.cuts is None and run.unreached is None, "known only once the run has ended"
    _, summary = clip.batch_frames()
    assert f"scene cuts after frames {CUT_AFTER}\n" in summary
    assert len(list(run)) == FRAMES
    assert run.cuts == [CUT_AFTER] and run.unreached == []

    second_shot_only = {12: clip.keyframes[12]}
    expected, summary = clip.batch_frames(keyframes=second_shot_only)
    assert f"no keyframe reaches frames 1-{CUT_AFTER} " in summary
    run = mirel.colorize_clip(clip.frames, second_shot_only, start=FIRST_NUMBER)
    results = list(run)
    assert_same_frames(results, expected)
    assert run.unreached == [(1, CUT_AFTER)]
    np.testing.assert_array_equal(results[0], np.dstack([clip.frames[0]] * 3),
                                  err_msg="an unreached frame comes grey")


def bad_mask(height, width):
    return np.zeros((height, width, 3), np.uint8)


# (changes to the arguments, exception, message)
ERRORS = {
    "keyframe_past_the_clip": (
        {"keyframes": {15: bad_mask(48, 64)}}, ValueError,
        "keyframes[15] is for frame 15, but the clip has frames 1-14"),
    "keyframe_before_the_first_frame": (
        {"keyframes": {0: bad_mask(48, 64)}}, ValueError,
        "keyframes[0] is for frame 0, but the clip has frames 1-14"),
    "keyframe_of_another_size": (
        {"keyframes": {3: bad_mask(10, 20)}}, ValueError,
        "keyframes[3] is 20x10 but the clip's frames are 64x48"),
    "keyframe_without_colour": (
        {"keyframes": {3: np.zeros((48, 64), np.uint8)}}, ValueError,
        "keyframes[3] must be H x W x 3 (RGB) or H x W x 4 (RGBA), not of shape (48, 64)"),
    "no_keyframe": (
        {"keyframes": {}}, ValueError,
        "keyframes holds no scribbles: give at least one keyframe, as {0: mask}"),
    "keyframes_not_a_mapping": (
        {"keyframes": [bad_mask(48, 64)]}, TypeError,
        "keyframes must map frame numbers to scribbles, as {0: mask}"),
    "keyframe_named_by_text": (
        {"keyframes": {"3": bad_mask(48, 64)}}, TypeError,
        "keyframes must map frame numbers to scribbles, not '3' to them"),
    "frame_range_past_the_clip": (
        {"frame_range": (10, 20)}, ValueError,
        "frame_range (10, 20) reaches past the clip, whose frames are 1-14"),
    "frame_range_backwards": (
        {"frame_range": (9, 4)}, ValueError,
        "frame_range (9, 4) is not (first, last): two frame numbers, the first no larger than "
        "the second"),
    "frames_without_len": (
        {"frames": iter([])}, TypeError,
        "frames has no len(): give frame_count, the number of frames it yields"),
    "no_frames": ({"frames": []}, ValueError, "frames holds no frame"),
    "frame_count_zero": ({"frame_count": 0}, ValueError,
                         "frame_count 0 is not a whole number of 1 or more"),
    "frames_of_floats": (
        {"frames": [np.zeros((48, 64))] * 3}, TypeError,
        "frame 1 must be an array of uint8, not of float64"),
    "frames_not_arrays": (
        {"frames": [None] * 3}, TypeError, "frame 1 must be an array of uint8, not of object"),
    "threads_below_zero": (
        {"threads": -1}, ValueError,
        "threads -1 is not a whole number of 0 or more (0 for every core)"),
    "threads_too_many": (
        {"threads": 5000}, ValueError,
        "threads 5000 is more than 1024, the most threads a run may use"),
    "progress_not_callable": ({"progress": 1}, TypeError, "progress must be callable or None"),
}


@pytest.mark.parametrize("error", ERRORS.values(), ids=ERRORS.keys())
def test_unusable_arguments_raise_at_once_with_a_message_that_names_them(clip, error):
    changes, exception, message = error
    arguments = {"frames": clip.frames, "keyframes": clip.keyframes, "start": FIRST_NUMBER,
                 **changes}
    with pytest.raises(exception) as raised:
        mirel.colorize_clip(**arguments)
    assert str(raised.value) == message


def later_frames(clip, fault):
    """The clip's frames, with fault() in place of the sixth."""
    for number, frame in enumerate(clip.frames, FIRST_NUMBER):
        yield fault() if number == 6 else frame


# What goes wrong only as the frames are read, on the run's thread: (frames, exception, message)
LATER_ERRORS = {
    "a_frame_of_another_size": (
        lambda c: later_frames(c, lambda: np.zeros((10, 20), np.uint8)), ValueError,
        "frame 6 is 20x10 but frame 1 is 64x48"),
    "a_frame_that_the_iterable_raises": (
        lambda c: later_frames(c, lambda: (_ for _ in ()).throw(OSError("the tape snapped"))),
        OSError, "the tape snapped"),
    "fewer_frames_than_frame_count": (
        lambda c: iter(c.frames[:5]), ValueError,
        "frames ended after 5 frames, but the clip has 14"),
}


@pytest.mark.parametrize("error", LATER_ERRORS.values(), ids=LATER_ERRORS.keys())
def test_a_fault_in_the_frames_comes_through_once_reached(clip, error):
    frames, exception, message = error
    run = mirel.colorize_clip(frames(clip), clip.keyframes, start=FIRST_NUMBER,
                              frame_count=FRAMES)
    with pytest.raises(exception) as raised:
        list(run)
    assert str(raised.value) == message
    assert next(run, "ended") == "ended", "a failed run gives nothing more"


def test_frames_are_read_on_the_runs_thread_while_the_caller_lets_others_run(clip):
    readers = set()
    others_ran = threading.Event()

    def frames():
        yield clip.frames[0]  # read by colorize_clip itself, for the clip's size
        for frame in clip.frames[1:]:
            readers.add(threading.get_ident())
            # The caller waits inside next(); another thread gets the interpreter meanwhile.
            assert others_ran.wait(10)
            yield frame

    other = threading.Thread(target=others_ran.set)
    run = mirel.colorize_clip(frames(), clip.keyframes, start=FIRST_NUMBER, frame_count=FRAMES)
    other.start()
    results = list(run)
    other.join()
    assert len(results) == FRAMES
    assert readers and threading.get_ident() not in readers


def test_progress_rises_to_one_on_the_iterating_thread(clip):
    reports = []
    run = mirel.colorize_clip(clip.frames, clip.keyframes, frame_range=(3, 6),
                              progress=lambda f: reports.append((f, threading.get_ident())))
    assert len(list(run)) == 4
    assert [f for f, _ in reports] == [0.25, 0.5, 0.75, 1.0]
    assert {thread for _, thread in reports} == {threading.get_ident()}


@pytest.mark.parametrize("answer", [False, 0], ids=["False", "zero"])
def test_a_false_answer_from_progress_cancels_the_run(clip, answer):
    reports = []

    def progress(fraction):
        reports.append(fraction)
        return answer if len(reports) == 3 else None

    run = mirel.colorize_clip(clip.frames, clip.keyframes, progress=progress)
    taken = []
    with pytest.raises(mirel.CancelledError):
        for frame in run:
            taken.append(frame)
    assert len(taken) == 2 and len(reports) == 3, "the frame of the cancelling report is not given"
    assert next(run, "ended") == "ended"


def test_an_exception_in_progress_stops_the_run_and_comes_through(clip):
    def progress(fraction):
        raise KeyError("stop here")

    run = mirel.colorize_clip(clip.frames, clip.keyframes, progress=progress)
    with pytest.raises(KeyError, match="stop here"):
        next(run)
    assert next(run, "ended") == "ended"


def test_a_run_closed_or_dropped_midway_stops(clip):
    read = []

    def endless():
        while True:
            read.append(len(read))
            yield clip.frames[len(read) % CUT_AFTER]

    run = mirel.colorize_clip(endless(), {0: clip.keyframes[1]}, frame_count=10**6)
    next(run)
    run.close()
    assert next(run, "ended") == "ended"
    count = len(read)
    assert count < 10**6

    dropped = mirel.colorize_clip(endless(), {0: clip.keyframes[1]}, frame_count=10**6)
    next(dropped)
    del dropped  # joins the run's thread
    count = len(read)
    threading.Event().wait(0.2)
    assert len(read) == count, "nothing reads the frames once the run is gone"


def test_ctrl_c_stops_a_caller_waiting_for_a_frame(clip):
    reading = threading.Event()
    release = threading.Event()

    def slow_frames():
        yield clip.frames[0]
        reading.set()
        release.wait(10)  # a slow source: the caller waits in next() meanwhile
        yield from clip.frames[1:]

    def interrupt():
        reading.wait(10)
        _thread.interrupt_main()
        threading.Event().wait(0.3)
        release.set()

    run = mirel.colorize_clip(slow_frames(), clip.keyframes, frame_count=FRAMES)
    interrupter = threading.Thread(target=interrupt)
    interrupter.start()
    with pytest.raises(KeyboardInterrupt):
        next(run)
    interrupter.join()
    assert next(run, "ended") == "ended"
