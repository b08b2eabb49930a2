#!/usr/bin/python3
"""`geodata world` and its outputs through GDAL's own tools and Python bindings.

    world_test.py GEOGEN GEODATA PLUGIN_DIR

A world of a few generated regions whose hills run on across their borders, with a gap, a bad
region and a file that is not a region: the VRT equals every region cell by cell at its offset
and masks the rest; the PNG and the GeoTIFF equal the single renders placed side by side, with
absent regions transparent or masked; the enhanced picture is stretched over the whole world;
the relief shading equals gdaldem hillshade -compute_edges on the whole mosaic (within one
grey); QGIS, headless, opens the VRT and the GeoTIFF at the world's place with the absent
regions transparent. Exit status 0 passed, 1 failed, 77 skipped (no gdaldem).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GEOGEN, GEODATA, PLUGIN_DIR = sys.argv[1:4]
SIZE = 2048
# Three columns and two rows of places from region (3, 7): (4, 8) is a gap, (5, 8) does not read.
FIRST = (3, 7)
REGIONS = [(3, 7), (4, 7), (5, 7), (3, 8)]
GAP = (4, 8)
BAD = (5, 8)
COLUMNS, ROWS = 3, 2
NODATA = -32768

# Opens each path with QGIS and prints what it makes of it.
QGIS_SCRIPT = """
import sys
from qgis.core import QgsApplication, QgsPointXY, QgsRaster, QgsRasterLayer
app = QgsApplication([], False)
app.initQgis()
for path in sys.argv[1:]:
    layer = QgsRasterLayer(path, path, "gdal")
    provider = layer.dataProvider()
    extent = layer.extent()
    print(layer.isValid(), provider.bandCount(),
          provider.colorInterpretationName(provider.bandCount()),
          extent.xMinimum(), extent.yMaximum(), extent.width(), extent.height())
    # The alpha of a cell of region (3, 7) and of the gap (4, 8), in cells north up.
    for x, y in ((3 * 2048 + 100, 7 * 2048 + 100), (4 * 2048 + 100, 8 * 2048 + 100)):
        values = provider.identify(QgsPointXY(x, -y), QgsRaster.IdentifyFormatValue).results()
        print(int(values[provider.bandCount()]))
sys.stdout.flush()
# QGIS 3.22 may crash on its way out once it has run headless; what it printed is all there is.
import os
os._exit(0)
"""


def run(*args, check=True):
    env = dict(os.environ, GDAL_DRIVER_PATH=PLUGIN_DIR)
    result = subprocess.run(args, env=env, capture_output=True)
    if check and result.returncode != 0:
        raise AssertionError(f"{args} failed ({result.returncode}): {result.stderr}")
    return result


def name(place):
    return f"{place[0]}_{place[1]}.dat"


def offset(place, step=1):
    """The pixel of the world's picture (or cell of its VRT) where a region's cell (0, 0) lies."""
    return ((place[0] - FIRST[0]) * SIZE // step, (place[1] - FIRST[1]) * SIZE // step)


class WorldTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.folder = os.path.join(cls.work, "world")
        os.mkdir(cls.folder)
        for place in REGIONS:
            run(GEOGEN, "hills", os.path.join(cls.folder, name(place)), *map(str, place))
        run(GEOGEN, "badtype", os.path.join(cls.folder, name(BAD)), "1000", "5")
        run(GEOGEN, "flat", os.path.join(cls.folder, "notes.dat"))
        os.environ["GDAL_DRIVER_PATH"] = PLUGIN_DIR
        from osgeo import gdal
        import numpy

        gdal.UseExceptions()
        cls.gdal = gdal
        cls.np = numpy
        cls.heights = {
            place: cls.read(f'Velmora:"{os.path.join(cls.folder, name(place))}"')
            for place in REGIONS
        }

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    @classmethod
    def read(cls, path, band=1):
        dataset = cls.gdal.Open(path)
        return dataset.GetRasterBand(band).ReadAsArray()

    def world(self, out, *options):
        """Runs `geodata world` on the folder; the bad region is told and the status is 1."""
        path = os.path.join(self.work, out)
        result = run(GEODATA, "world", self.folder, "-o", path, *options, check=False)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, 1, err)
        self.assertIn(f"{name(BAD)}: Unexpected file format.\n", err)
        self.assertIn("notes.dat: not named X_Y.dat", err)
        return path

    def render(self, place, *options):
        out = os.path.join(self.work, "single.png")
        run(GEODATA, "render", os.path.join(self.folder, name(place)), "-o", out, *options)
        return self.read(out)

    def assertAbsent(self, presence, step):
        tile = SIZE // step
        for place in (GAP, BAD):
            x, y = offset(place, step)
            self.assertTrue((presence[y : y + tile, x : x + tile] == 0).all(), place)
        for place in REGIONS:
            x, y = offset(place, step)
            self.assertTrue((presence[y : y + tile, x : x + tile] == 255).all(), place)

    def test_vrt_equals_every_region_at_its_offset_and_masks_the_rest(self):
        vrt = self.gdal.Open(self.world("world.vrt"))
        self.assertEqual((vrt.RasterXSize, vrt.RasterYSize), (COLUMNS * SIZE, ROWS * SIZE))
        self.assertEqual(
            vrt.GetGeoTransform(), (FIRST[0] * SIZE, 1, 0, -FIRST[1] * SIZE, 0, -1)
        )
        band = vrt.GetRasterBand(1)
        self.assertEqual(band.DataType, self.gdal.GDT_Int16)
        self.assertIsNone(band.GetNoDataValue())
        for place in REGIONS:
            x, y = offset(place)
            cells = band.ReadAsArray(x, y, SIZE, SIZE)
            self.assertTrue((cells == self.heights[place]).all(), place)
        self.assertAbsent(band.GetMaskBand().ReadAsArray(), 1)

    def test_vrt_of_another_view_names_the_drivers_view(self):
        with open(self.world("kinds.vrt", "--blocktype")) as f:
            kinds = f.read()
        self.assertIn(f'Velmora:"{os.path.join(self.folder, name(REGIONS[0]))}":kinds', kinds)
        cells = self.gdal.Open(os.path.join(self.work, "kinds.vrt")).ReadAsArray(0, 0, SIZE, SIZE)
        self.assertTrue((cells == 1).all())  # the hills are complex blocks
        with open(self.world("layer.vrt", "--layer", "0")) as f:
            self.assertNotIn(":layer", f.read())
        # Layer 1 through the driver's view of that layer, in a world of flat regions.
        flats = os.path.join(self.work, "flats")
        os.mkdir(flats)
        for x in range(2):
            run(GEOGEN, "flat", os.path.join(flats, f"{x}_0.dat"), str(10 + x), str(-20 - x))
        out = os.path.join(self.work, "flats.vrt")
        run(GEODATA, "world", flats, "--layer", "1", "-o", out)
        with open(out) as f:
            self.assertIn(f'Velmora:"{os.path.join(flats, "1_0.dat")}":layer1', f.read())
        layer = self.gdal.Open(out)
        for x in range(2):
            cells = layer.ReadAsArray(x * SIZE, 0, SIZE, SIZE)
            self.assertTrue((cells == -20 - x).all(), x)
        # Every region of the hills has one layer: layer 1 is told for each of them.
        result = run(GEODATA, "world", self.folder, "--layer", "1", "-o",
                     os.path.join(self.work, "one.vrt"), check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"the region has no layer 1 (it has 1 layer)", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, "one.vrt")))

    def test_png_and_geotiff_are_the_single_renders_side_by_side(self):
        png = self.gdal.Open(self.world("world.png"))
        tif = self.gdal.Open(self.world("world.tif"))
        step = 8
        tile = SIZE // step
        for dataset in (png, tif):
            self.assertEqual((dataset.RasterXSize, dataset.RasterYSize), (COLUMNS * tile, ROWS * tile))
        self.assertEqual(png.RasterCount, 2)  # grey and alpha
        self.assertEqual(png.GetRasterBand(2).GetColorInterpretation(), self.gdal.GCI_AlphaBand)
        self.assertEqual(
            tif.GetGeoTransform(), (FIRST[0] * SIZE, step, 0, -FIRST[1] * SIZE, 0, -step)
        )
        self.assertIn("LAYOUT=COG", self.gdal.Info(tif))
        tifBand = tif.GetRasterBand(1)
        self.assertEqual(tifBand.GetMaskFlags(), self.gdal.GMF_PER_DATASET)
        grey = png.GetRasterBand(1).ReadAsArray()
        values = tifBand.ReadAsArray()
        for place in REGIONS:
            x, y = offset(place, step)
            single = self.render(place, "--zoom", str(step))
            self.assertTrue((grey[y : y + tile, x : x + tile] == single).all(), place)
            self.assertTrue((values[y : y + tile, x : x + tile] == single).all(), place)
        self.assertAbsent(png.GetRasterBand(2).ReadAsArray(), step)
        self.assertAbsent(tifBand.GetMaskBand().ReadAsArray(), step)

    def test_coarse_zooms_sample_the_same_cells(self):
        png = self.gdal.Open(self.world("coarse.png", "--zoom", "32"))
        grey = png.GetRasterBand(1).ReadAsArray()
        single = self.render(REGIONS[1], "--zoom", "8")[::4, ::4]
        x, y = offset(REGIONS[1], 32)
        self.assertTrue((grey[y : y + 64, x : x + 64] == single).all())

    def test_enhanced_stretches_over_the_whole_world(self):
        png = self.gdal.Open(self.world("enhanced.png", "--enhanced"))
        grey = png.GetRasterBand(1).ReadAsArray()
        singles = {place: self.render(place, "--zoom", "8").astype(int) for place in REGIONS}
        lo = min(single.min() for single in singles.values())
        hi = max(single.max() for single in singles.values())
        self.assertLess(lo, hi)
        for place, single in singles.items():
            x, y = offset(place, 8)
            # MulDiv(255, v - lo, hi - lo), rounded.
            want = (255 * (single - lo) * 2 + (hi - lo)) // (2 * (hi - lo))
            self.assertTrue((grey[y : y + 256, x : x + 256] == want).all(), place)

    def test_shaded_colour_relief_is_rgb_in_the_png_and_the_geotiff(self):
        png = self.gdal.Open(self.world("lit.png", "--hillshade", "--palette", "relief"))
        tif = self.gdal.Open(self.world("lit.tif", "--hillshade", "--palette", "relief"))
        self.assertEqual(png.RasterCount, 4)
        self.assertEqual(tif.RasterCount, 3)
        self.assertEqual(
            [tif.GetRasterBand(i).GetColorInterpretation() for i in (1, 2, 3)],
            [self.gdal.GCI_RedBand, self.gdal.GCI_GreenBand, self.gdal.GCI_BlueBand],
        )
        presence = tif.GetRasterBand(1).GetMaskBand().ReadAsArray()
        self.assertAbsent(presence, 8)
        for i in (1, 2, 3):
            colour = png.GetRasterBand(i).ReadAsArray()
            self.assertTrue((tif.GetRasterBand(i).ReadAsArray() == colour)[presence == 255].all(), i)

    def test_qgis_opens_the_vrt_and_the_geotiff(self):
        """QGIS, headless, opens both at the world's place, the absent regions transparent."""
        paths = [self.world("qgis.vrt"), self.world("qgis.tif")]
        env = dict(os.environ, GDAL_DRIVER_PATH=PLUGIN_DIR, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run(["/usr/bin/python3", "-c", QGIS_SCRIPT, *paths], env=env,
                                capture_output=True, text=True, timeout=120)
        if "No module named 'qgis'" in result.stderr:
            self.skipTest("python3-qgis is not installed")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.split()
        expected_place = ["True", "2", "Alpha", str(float(FIRST[0] * SIZE)),
                          str(float(-FIRST[1] * SIZE)), str(float(COLUMNS * SIZE)),
                          str(float(ROWS * SIZE)), "255", "0"]
        self.assertEqual(lines, expected_place * 2, result.stdout)

    def hillshade_convention(self):
        """Whether `render --hillshade` lights a north-up raster as gdaldem does, or one whose
        rows count northward, as GDAL takes a raster without georeferencing."""
        place = REGIONS[0]
        single = self.render(place, "--hillshade")
        for transform in ((0, 1, 0, 0, 0, -1), (0, 1, 0, 0, 0, 1)):
            shade = self.gdaldem(self.heights[place], transform)
            if (abs(shade.astype(int) - single) <= 1).all():
                return transform
        self.fail("render --hillshade matches gdaldem in neither direction")

    def gdaldem(self, heights, transform):
        driver = self.gdal.GetDriverByName("MEM")
        mosaic = driver.Create("", heights.shape[1], heights.shape[0], 1, self.gdal.GDT_Int16)
        mosaic.SetGeoTransform(transform)
        mosaic.GetRasterBand(1).SetNoDataValue(NODATA)
        mosaic.GetRasterBand(1).WriteArray(heights)
        shade = self.gdal.DEMProcessing(
            "", mosaic, "hillshade", format="MEM", computeEdges=True,
            azimuth=315, altitude=45, zFactor=1, scale=32,
        )
        return shade.GetRasterBand(1).ReadAsArray()

    def test_hillshade_has_no_seams(self):
        transform = self.hillshade_convention()
        print(f"relief shading lights rows {'north up' if transform[5] < 0 else 'counting northward'}",
              file=sys.stderr)
        self.assertFalse((self.heights[REGIONS[0]] == NODATA).any())
        mosaic = self.np.full((ROWS * SIZE, COLUMNS * SIZE), NODATA, dtype=self.np.int16)
        for place in REGIONS:
            x, y = offset(place)
            mosaic[y : y + SIZE, x : x + SIZE] = self.heights[place]
        expected = self.gdaldem(mosaic, transform).astype(int)
        for step in (1, 8):
            with self.subTest(zoom=step):
                png = self.gdal.Open(self.world(f"shade{step}.png", "--hillshade", "--zoom", str(step)))
                grey = png.GetRasterBand(1).ReadAsArray().astype(int)
                present = png.GetRasterBand(2).ReadAsArray() == 255
                far = (abs(grey - expected[::step, ::step]) > 1) & present
                self.assertFalse(far.any(), f"first at (row, column) {self.np.argwhere(far)[:1]}")
                # The seams are where the single renders differ from the mosaic's shading.
                x, y = offset(REGIONS[1], step)
                single = self.render(REGIONS[1], "--hillshade", "--zoom", str(step)).astype(int)
                self.assertTrue((abs(single[:, 0] - grey[y : y + SIZE // step, x]) > 1).any())




def main():
    if shutil.which("gdaldem") is None:
        print("skipped: gdaldem is not installed")
        return 77
    program = unittest.main(argv=sys.argv[:1], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
