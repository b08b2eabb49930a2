#!/usr/bin/python3
"""One light for one file: `geodata render --hillshade` equals `gdaldem hillshade -compute_edges`
on the region through the GDAL driver, with the tool's defaults (azimuth 315 from the top of the
picture, altitude 45, z factor 1, scale 32), within one grey.

    gdal_hillshade_test.py GEOGEN GEODATA PLUGIN_DIR

Exit status 0 passed, 1 failed, 77 skipped (no gdaldem).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GEOGEN, GEODATA, PLUGIN_DIR = sys.argv[1:4]


def run(*args):
    env = dict(os.environ, GDAL_DRIVER_PATH=PLUGIN_DIR)
    subprocess.run(args, env=env, check=True, capture_output=True)


class HillshadeTest(unittest.TestCase):
    def test_render_hillshade_is_gdaldems_of_the_driver_output(self):
        os.environ["GDAL_DRIVER_PATH"] = PLUGIN_DIR
        from osgeo import gdal

        gdal.UseExceptions()
        work = tempfile.mkdtemp()
        try:
            region = os.path.join(work, "1_2.dat")
            run(GEOGEN, "terrain", region)
            shade = os.path.join(work, "gdaldem.tif")
            run("gdaldem", "hillshade", "-q", "-compute_edges", "-s", "32", region, shade)
            picture = os.path.join(work, "render.png")
            run(GEODATA, "render", region, "--hillshade", "-o", picture)
            gdaldem = gdal.Open(shade)
            expected = gdaldem.GetRasterBand(1).ReadRaster()
            png = gdal.Open(picture)
            band = png.GetRasterBand(1)
            table = band.GetColorTable()
            greys = [table.GetColorEntry(i)[0] for i in range(256)] if table else range(256)
            rendered = band.ReadRaster()
            worst = max(
                ((abs(e - greys[r]), i) for i, (e, r) in enumerate(zip(expected, rendered))),
                default=(0, 0),
            )
            self.assertLessEqual(worst[0], 1, f"cell {divmod(worst[1], 2048)[::-1]}")
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    if shutil.which("gdaldem") is None:
        print("gdaldem is missing: skipped")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
