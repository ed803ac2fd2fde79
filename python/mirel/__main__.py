"""python3 -m mirel GREY MASK OUT: colourise one photograph, as mirel-colorize IMAGE MASK OUT."""

import argparse
import sys

import mirel


def _whole_number(least):
    def parse(text):
        if not text.isdigit() or int(text) < least:
            raise argparse.ArgumentTypeError(f"'{text}' is not a whole number of {least} or more")
        return int(text)

    return parse


def _region(text):
    parts = text.split(",")
    if len(parts) != 4 or not all(part.isdigit() for part in parts):
        raise argparse.ArgumentTypeError(
            f"'{text}' is not X,Y,W,H: four whole numbers of 0 or more, separated by commas"
        )
    return tuple(int(part) for part in parts)


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m mirel",
        description="Colourise the grey version of GREY from the colour scribbles in MASK and "
        "write the result to OUT, as mirel-colorize GREY MASK OUT does.",
    )
    parser.add_argument("grey", metavar="GREY", help="the photograph, read as grey")
    parser.add_argument("mask", metavar="MASK", help="scribble colours on black, of GREY's size")
    parser.add_argument("out", metavar="OUT", help="the result; its extension chooses the format")
    parser.add_argument("--scale", type=_whole_number(1), default=1,
                        help="solve on images reduced S times (4: the fast run)", metavar="S")
    parser.add_argument("--region", type=_region, help="colourise only this rectangle",
                        metavar="X,Y,W,H")
    parser.add_argument("--threads", type=_whole_number(0), default=0,
                        help="threads to use, 0 for every core", metavar="N")
    parser.add_argument("--quality", action="store_true", help="the quality form of the run")
    parser.add_argument("--version", action="version", version=f"mirel {mirel.__version__}")
    args = parser.parse_args(argv)

    try:
        grey = _read("GREY", args.grey)
        mask = _read("MASK", args.mask)
        result = mirel.colorize(grey, mask, scale=args.scale, quality=args.quality,
                                region=args.region, threads=args.threads)
        mirel.write_image(args.out, result)
    except (ValueError, MemoryError) as error:
        return _fail(str(error))
    except mirel.ImageFileError as error:
        return _fail(f"OUT '{error.filename}': {error.strerror}")
    return 0


def _read(role, path):
    try:
        return mirel.read_image(path)
    except mirel.ImageFileError as error:
        raise ValueError(f"{role} '{path}': {error.strerror}") from None


def _fail(message):
    print(f"mirel: {message}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
