#!/usr/bin/python3
"""The GDAL driver through GDAL's own tools and Python bindings.

    gdal_driver_test.py GEOGEN GEODATA PLUGIN_DIR

Generated region files of every block kind open with the right size, bands, metadata and
block-kind subdataset; every band reads as `geodata export-raw` writes that layer, also from
several threads at once and after `gdal_translate` to GeoTIFF; bad files through the prefix
fail with the reader's words and no crash, and a .dat that is not a region is left to GDAL's
other drivers. Exit status 0 passed, 1 failed, 77 skipped (no gdalinfo).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

GEOGEN, GEODATA, PLUGIN_DIR = sys.argv[1:4]
SIZE = 2048
# Every header byte different, so that a byte out of place shows.
HEADER = bytes(range(0x10, 0x22))

# Command, expected layer count and block counts (flat, complex, multi-layer).
REGIONS = {
    "flat": (["flat"], 2, (65536, 0, 0)),
    "flat2": (["flat", "100", "-100"], 2, (65536, 0, 0)),
    "complex": (["complex"], 1, (0, 65536, 0)),
    "multilayer": (["multilayer"], 8, (0, 0, 65536)),
    "terrain": (["terrain"], 4, None),
}


def run(*args, check=True):
    env = dict(os.environ, GDAL_DRIVER_PATH=PLUGIN_DIR)
    result = subprocess.run(args, env=env, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"{args} failed ({result.returncode}): {result.stderr}")
    return result


def prefixed(path, suffix=""):
    return f'Velmora:"{path}"{suffix}'


def first_difference(actual, expected, cell_bytes):
    """The first cell (x, y) where two rasters differ, or None; also for unequal lengths."""
    if actual == expected:
        return None
    index = next(
        (i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
        min(len(actual), len(expected)),
    )
    return divmod(index // cell_bytes, SIZE)[::-1]


class GdalDriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.paths = {}
        for name, (command, _, _) in REGIONS.items():
            path = os.path.join(cls.work, name + ".dat")
            run(GEOGEN, command[0], path, *command[1:])
            cls.paths[name] = path
        with open(cls.paths["flat2"], "r+b") as f:
            f.write(HEADER)
        os.environ["GDAL_DRIVER_PATH"] = PLUGIN_DIR
        from osgeo import gdal

        gdal.UseExceptions()
        cls.gdal = gdal

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def assertSameCells(self, actual, expected, what, cell_bytes=2):
        # Two whole rasters are not compared with assertEqual, whose report of them takes ages.
        self.assertIsNone(first_difference(actual, expected, cell_bytes), what)

    def info(self, name):
        return json.loads(run("gdalinfo", "-json", name).stdout)

    def exported(self, name, layer):
        out = os.path.join(self.work, f"{name}-{layer}.raw")
        run(GEODATA, "export-raw", self.paths[name], "--layer", str(layer), "-o", out)
        with open(out, "rb") as f:
            return f.read()

    def geodata_blocks(self, name):
        blocks = json.loads(run(GEODATA, "info", "--json", self.paths[name]).stdout)["blocks"]
        return blocks["flat"], blocks["complex"], blocks["multilayer"]

    def test_info_gives_size_bands_metadata_and_subdataset(self):
        for name, (_, layers, blocks) in REGIONS.items():
            with self.subTest(name):
                info = self.info(self.paths[name])
                self.assertEqual(info["driverShortName"], "Velmora")
                self.assertEqual(info["size"], [SIZE, SIZE])
                self.assertNotIn("geoTransform", info)
                self.assertEqual(len(info["bands"]), layers)
                for n, band in enumerate(info["bands"]):
                    self.assertEqual(band["type"], "Int16")
                    self.assertEqual(band["block"], [SIZE, 1])
                    self.assertEqual(band["description"], f"layer {n}")
                    self.assertNotIn("noDataValue", band)
                metadata = info["metadata"][""]
                header = HEADER if name == "flat2" else bytes(18)
                self.assertEqual(metadata["HEADER"].lower(), header.hex())
                counts = tuple(
                    int(metadata[key])
                    for key in ("FLAT_BLOCKS", "COMPLEX_BLOCKS", "MULTILAYER_BLOCKS")
                )
                self.assertEqual(counts, blocks or self.geodata_blocks(name))
                subdatasets = info["metadata"]["SUBDATASETS"]
                self.assertEqual(
                    subdatasets["SUBDATASET_1_NAME"], prefixed(self.paths[name], ":kinds")
                )
                self.assertEqual(subdatasets["SUBDATASET_1_DESC"], "block kinds")

    def test_kinds_subdataset_is_the_block_kind_map(self):
        path = self.paths["terrain"]
        info = self.info(prefixed(path, ":kinds"))
        self.assertEqual(info["size"], [SIZE, SIZE])
        self.assertEqual([b["type"] for b in info["bands"]], ["Byte"])
        # The dataset is held while its band is read: GDAL 3.6 frees bands with it.
        dataset = self.gdal.Open(prefixed(path, ":kinds"))
        kinds = dataset.GetRasterBand(1).ReadRaster()
        # Each block's top-left cell tells its kind; every cell of a block has it.
        counts = [0, 0, 0]
        for y in range(0, SIZE, 8):
            row = kinds[y * SIZE : (y + 1) * SIZE]
            for x in range(0, SIZE, 8):
                counts[row[x]] += 1
        self.assertEqual(tuple(counts), self.geodata_blocks("terrain"))
        self.assertEqual(set(kinds), {0, 1, 2})

    def test_every_band_reads_as_the_exported_layer(self):
        for name, (_, layers, _) in REGIONS.items():
            with self.subTest(name):
                dataset = self.gdal.Open(self.paths[name])
                for layer in range(layers):
                    band = dataset.GetRasterBand(layer + 1).ReadRaster()
                    self.assertSameCells(band, self.exported(name, layer), f"layer {layer}")
                # A window off the block grid reads the same cells as the whole band.
                window = dataset.GetRasterBand(1).ReadRaster(5, 7, 3, 2)
                whole = self.exported(name, 0)
                expected = b"".join(
                    whole[2 * (y * SIZE + 5) : 2 * (y * SIZE + 8)] for y in (7, 8)
                )
                self.assertSameCells(window, expected, "window")

    def test_reads_on_several_threads_give_the_same_bytes(self):
        path = self.paths["terrain"]
        expected = [self.exported("terrain", layer) for layer in range(4)]
        results = [None] * 4

        def read_all(slot):
            dataset = self.gdal.Open(path)
            results[slot] = [dataset.GetRasterBand(n + 1).ReadRaster() for n in range(4)]

        threads = [threading.Thread(target=read_all, args=(i,)) for i in range(len(results))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for result in results:
            for layer, (band, exported) in enumerate(zip(result, expected)):
                self.assertSameCells(band, exported, f"layer {layer}")

    def test_translate_to_geotiff_round_trips(self):
        tif = os.path.join(self.work, "terrain.tif")
        run("gdal_translate", "-q", "-of", "GTiff", self.paths["terrain"], tif)
        dataset = self.gdal.Open(tif)
        self.assertEqual(dataset.RasterCount, 4)
        for layer in range(4):
            band = dataset.GetRasterBand(layer + 1)
            self.assertEqual(self.gdal.GetDataTypeName(band.DataType), "Int16")
            exported = self.exported("terrain", layer)
            self.assertSameCells(band.ReadRaster(), exported, f"layer {layer}")

    def test_bad_files_through_the_prefix_fail_with_the_readers_words(self):
        truncated = os.path.join(self.work, "truncated.dat")
        run(GEOGEN, "truncated", truncated, "1000")
        empty = os.path.join(self.work, "empty.dat")
        open(empty, "wb").close()
        missing = os.path.join(self.work, "missing.dat")
        cases = {
            "truncated": (prefixed(truncated), "Unexpected file format."),
            "empty": (prefixed(empty), "Unexpected file format."),
            "kinds of truncated": (prefixed(truncated, ":kinds"), "Unexpected file format."),
            "missing": (prefixed(missing), "was not found"),
            "bad suffix": (prefixed(self.paths["flat"], ":heights"), "Not a Velmora name"),
        }
        for case, (name, words) in cases.items():
            with self.subTest(case):
                result = run("gdalinfo", name, check=False)
                # A negative status is a signal: the tool crashed.
                self.assertGreater(result.returncode, 0)
                self.assertIn(words, result.stderr)

    def test_a_dat_file_that_is_not_a_region_is_left_to_other_drivers(self):
        # A short one fails the cheap check, a long one the full read.
        for lines in (1, 40000):
            with self.subTest(lines=lines):
                path = os.path.join(self.work, f"text{lines}.dat")
                with open(path, "w") as f:
                    f.write("not a region file\n" * lines)
                result = run("gdalinfo", path, check=False)
                self.assertGreater(result.returncode, 0)
                self.assertIn("not recognized as a supported file format", result.stderr)
                self.assertNotIn("Unexpected file format", result.stderr)


if __name__ == "__main__":
    if shutil.which("gdalinfo") is None:
        print("gdalinfo is missing: skipped")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
