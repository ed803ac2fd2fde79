#!/usr/bin/python3
"""Makes scribbled quality cases from colour photographs, laid out as ../shared/data/sparse is.

    make_cases.py OUT PHOTO[=NAME] ... [--pixels N] [--strokes 8,20,40] [--grain 0,10,20]
                  [--seed S]

For every photo: OUT/NAME/gt.png (the photo reduced or enlarged to about N pixels, its sides even),
OUT/NAME/grey_sG.png (round(0.299 R + 0.587 G + 0.114 B) with Gaussian grain of deviation G) and
OUT/NAME/mask_dK.png (K random straight strokes in the photo's true colours on black; a truly
black pixel is painted (1, 1, 1), which the solvers still take as a scribble). Strokes are laid
out in coordinates relative to the image, 3 pixels wide at 0.25 MP and wider in proportion to the
image's side above that, so one photo at several sizes gets the same strokes.

Uses Debian's python3-opencv and python3-numpy.
"""

import argparse
import math
import os
import sys

import cv2
import numpy as np


def fit_to_pixels(photo, pixels):
    h, w = photo.shape[:2]
    f = math.sqrt(pixels / float(w * h))
    size = (max(2, int(round(w * f / 2)) * 2), max(2, int(round(h * f / 2)) * 2))
    interpolation = cv2.INTER_AREA if f < 1 else cv2.INTER_CUBIC
    return cv2.resize(photo, size, interpolation=interpolation)


def grey_of(truth, grain, rng):
    b, g, r = [truth[:, :, i].astype(np.float64) for i in range(3)]
    grey = np.round(0.299 * r + 0.587 * g + 0.114 * b)
    if grain > 0:
        grey = np.round(grey + rng.normal(0.0, grain, grey.shape))
    return np.clip(grey, 0, 255).astype(np.uint8)


def stroke_mask(truth, strokes, rng):
    h, w = truth.shape[:2]
    side = math.sqrt(w * h / 0.25e6)
    width = max(3, int(round(3 * side)))
    cover = np.zeros((h, w), np.uint8)
    for _ in range(strokes):
        x0, y0 = rng.uniform(0.02, 0.98), rng.uniform(0.02, 0.98)
        length = rng.uniform(0.03, 0.12) * max(w, h)
        angle = rng.uniform(0.0, math.pi)
        a = (int(x0 * w), int(y0 * h))
        b = (int(x0 * w + length * math.cos(angle)), int(y0 * h + length * math.sin(angle)))
        cv2.line(cover, a, b, 255, width)
    mask = np.zeros_like(truth)
    painted = cover > 0
    mask[painted] = truth[painted]
    black = painted & (truth.max(axis=2) == 0)
    mask[black] = 1
    return mask


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("photos", nargs="+", help="PATH or PATH=NAME")
    parser.add_argument("--pixels", type=float, default=0.25e6)
    parser.add_argument("--strokes", default="8,20,40")
    parser.add_argument("--grain", default="0,10,20")
    parser.add_argument("--seed", type=int, default=18)
    args = parser.parse_args()
    strokes = [int(s) for s in args.strokes.split(",")]
    grains = [int(g) for g in args.grain.split(",")]
    for index, photo in enumerate(args.photos):
        path, _, name = photo.partition("=")
        name = name or os.path.splitext(os.path.basename(path))[0]
        photo = cv2.imread(path, cv2.IMREAD_COLOR)
        if photo is None:
            sys.exit("cannot read " + path)
        truth = fit_to_pixels(photo, args.pixels)
        folder = os.path.join(args.out, name)
        os.makedirs(folder, exist_ok=True)
        cv2.imwrite(os.path.join(folder, "gt.png"), truth)
        for grain in grains:
            rng = np.random.default_rng([args.seed, index, grain])
            cv2.imwrite(os.path.join(folder, "grey_s%d.png" % grain), grey_of(truth, grain, rng))
        for k in strokes:
            # The same strokes at every size of one photo: the seed leaves the size out.
            rng = np.random.default_rng([args.seed, index, 1000 + k])
            cv2.imwrite(os.path.join(folder, "mask_d%d.png" % k), stroke_mask(truth, k, rng))


if __name__ == "__main__":
    main()
