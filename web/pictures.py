"""The page's pictures made smaller with a visual budget: each PNG quantized to a palette of at
most 256 colours with alpha (Debian's pngquant), then compared with the original pixel by pixel
(colours weighed by their opacity, and the opacity itself, 0-255 a channel). The smaller picture
is kept only when it stays within the budget; else the original is.

Used by web/stage_assets.py (the packaged assets) and web/finish_site.py (the page's own logo
and icons). The comparison reads the pictures with Debian's python3-pil and python3-numpy.
"""
import os
import shutil
import subprocess

QUALITY = "65-90"    # pngquant's own floor and aim
MAX_MEAN = 1.5       # the mean difference a picture may have, of 255
MAX_P999 = 24        # the difference that 99.9 % of its pixels stay within, of 255
BUDGET = f"{QUALITY} {MAX_MEAN} {MAX_P999}"  # a picture measured under another is measured again

try:
    import numpy
    from PIL import Image
except ImportError:  # the build says so once and keeps the pictures as they are
    numpy = Image = None


def available():
    """None when pictures can be made smaller here, else why not."""
    if not shutil.which("pngquant"):
        return "pngquant is missing"
    if numpy is None:
        return "python3-pil or python3-numpy is missing"
    return None


def difference(original, smaller):
    """(largest, 99.9th percentile, mean) of the per-pixel difference, 0-255."""
    a = numpy.asarray(Image.open(original).convert("RGBA"), dtype=numpy.int32)
    b = numpy.asarray(Image.open(smaller).convert("RGBA"), dtype=numpy.int32)
    if a.shape != b.shape:
        return 255, 255.0, 255.0
    colour_a = a[..., :3] * a[..., 3:4] // 255
    colour_b = b[..., :3] * b[..., 3:4] // 255
    per_pixel = numpy.maximum(numpy.abs(colour_a - colour_b).max(axis=2), numpy.abs(a[..., 3] - b[..., 3]))
    return int(per_pixel.max()), float(numpy.percentile(per_pixel, 99.9)), float(per_pixel.mean())


def shrink(src, dst):
    """Writes src to dst, quantized when that is smaller and within the budget. Returns what
    was measured: {"bytes", "kept", "largest", "p999", "mean", "budget"} ("kept": "palette" or
    "original")."""
    tmp = dst + ".tmp.png"
    if os.path.exists(tmp):
        os.remove(tmp)
    result = {"bytes": os.path.getsize(src), "kept": "original", "largest": 0, "p999": 0.0, "mean": 0.0,
              "budget": BUDGET}
    done = subprocess.run(["pngquant", "--quality", QUALITY, "--speed", "1", "--strip", "--skip-if-larger",
                           "--force", "--output", tmp, src], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode == 0 and os.path.exists(tmp):
        try:
            largest, p999, mean = difference(src, tmp)
        except OSError:
            largest, p999, mean = 255, 255.0, 255.0
        if mean <= MAX_MEAN and p999 <= MAX_P999:
            result.update(bytes=os.path.getsize(tmp), kept="palette", largest=largest, p999=round(p999, 1),
                          mean=round(mean, 2))
            os.replace(tmp, dst)
            return result
        result.update(largest=largest, p999=round(p999, 1), mean=round(mean, 2))
    if os.path.exists(tmp):
        os.remove(tmp)
    shutil.copy2(src, dst + ".tmp")
    os.replace(dst + ".tmp", dst)
    return result
