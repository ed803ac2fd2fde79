"""The interpreter is released while colorize solves: other threads run Python meanwhile, and two
solves in two threads take about the time of one. CTest runs this file alone (RUN_SERIAL), so that
the two threads find two cores."""

import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import mirel


def _photo():
    rng = np.random.default_rng(5)
    grey = rng.integers(0, 256, (480, 640), dtype=np.uint8)
    scribbles = np.zeros((480, 640, 3), np.uint8)
    scribbles[10:20, 10:600] = (200, 40, 40)
    scribbles[450:460, 40:630] = (40, 40, 200)
    return grey, scribbles


def _seconds(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


@pytest.mark.skipif(len(os.sched_getaffinity(0)) < 2, reason="needs two cores")
def test_two_solves_in_two_threads_take_about_the_time_of_one():
    grey, scribbles = _photo()

    def solve():
        mirel.colorize(grey, scribbles, threads=1)

    def in_two_threads():
        threads = [threading.Thread(target=solve) for _ in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    # The least of five tries of each: a machine busy with something else slows a try down,
    # never speeds one up. Held, the interpreter would make the two threads take as long as two
    # solves one after the other (a ratio of 1 or more); released, about half that.
    one_after_the_other = min(_seconds(lambda: (solve(), solve())) for _ in range(5))
    side_by_side = min(_seconds(in_two_threads) for _ in range(5))
    assert side_by_side < 0.85 * one_after_the_other, (side_by_side, one_after_the_other)


def test_the_calling_thread_runs_python_while_another_solves():
    # Held, the interpreter would stop this thread for the whole solve; released, this thread only
    # waits for its share of a core, a few milliseconds at a time even on a loaded machine.
    grey, scribbles = _photo()
    solver = threading.Thread(target=lambda: mirel.colorize(grey, scribbles, threads=1))
    ticks = []
    start = time.perf_counter()
    solver.start()
    while solver.is_alive():
        ticks.append(time.perf_counter())
    solver.join()
    duration = time.perf_counter() - start
    gaps = [later - earlier for earlier, later in zip([start] + ticks, ticks)]
    assert max(gaps) < duration / 2, (max(gaps), duration)


def test_threads_that_call_the_module_first_at_once_do_not_wait_for_each_other(scene):
    # In a new interpreter, so that these calls are the module's first.
    script = (
        "import sys, threading, mirel\n"
        "def work(): mirel.colorize(mirel.read_image(sys.argv[1]), mirel.read_image(sys.argv[2]))\n"
        "threads = [threading.Thread(target=work) for _ in range(8)]\n"
        "[t.start() for t in threads]\n"
        "[t.join() for t in threads]\n"
    )
    run = subprocess.run([sys.executable, "-c", script, str(scene.colour_file),
                          str(scene.mask_file)], timeout=60, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
