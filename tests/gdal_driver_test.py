#!/usr/bin/python3
"""The GDAL driver through GDAL's own tools and Python bindings.

    gdal_driver_test.py GEOGEN GEODATA PLUGIN_DIR

A region opens as a north-up height map placed in its world by its X_Y.dat name; its views by
name (all layers, one layer, the block kinds with colours, names and attribute table); masks of
the cells without a value; overviews of its own or an external .ovr; sidecars in .aux.xml; GDAL's
virtual files; four regions through gdalbuildvrt; identification of random bytes; quotes in paths;
reads from eight threads on one dataset. Every band reads as `geodata export-raw` writes that
layer. Exit status 0 passed, 1 failed, 77 skipped (no gdalinfo).
"""

import array
import ctypes
import ctypes.util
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


def quoted(path):
    return '"' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


def prefixed(path, suffix=""):
    return f"Velmora:{quoted(path)}{suffix}"


def first_difference(actual, expected, cell_bytes, width=SIZE):
    """The first cell (x, y) where two rasters differ, or None; also for unequal lengths."""
    if actual == expected:
        return None
    index = next(
        (i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
        min(len(actual), len(expected)),
    )
    return divmod(index // cell_bytes, width)[::-1]


class GdalDriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.paths = {}
        for name, (command, _, _) in REGIONS.items():
            cls.paths[name] = cls.make(name + ".dat", *command)
        with open(cls.paths["flat2"], "r+b") as f:
            f.write(HEADER)
        os.environ["GDAL_DRIVER_PATH"] = PLUGIN_DIR
        from osgeo import gdal

        gdal.UseExceptions()
        cls.gdal = gdal
        cls.raw = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    @classmethod
    def make(cls, file_name, command, *args):
        path = os.path.join(cls.work, file_name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        run(GEOGEN, command, path, *args)
        return path

    def assertSameCells(self, actual, expected, what, cell_bytes=2, width=SIZE):
        # Two whole rasters are not compared with assertEqual, whose report of them takes ages.
        self.assertIsNone(first_difference(actual, expected, cell_bytes, width), what)

    def info(self, name, *options):
        return json.loads(run("gdalinfo", "-json", *options, name).stdout)

    def exported(self, path, layer):
        if (path, layer) not in self.raw:
            out = os.path.join(self.work, "export.raw")
            run(GEODATA, "export-raw", path, "--layer", str(layer), "-o", out)
            with open(out, "rb") as f:
                self.raw[path, layer] = f.read()
        return self.raw[path, layer]

    def value_counts(self, path):
        """How many values each cell holds, read from the file itself (row by row)."""
        with open(path, "rb") as f:
            data = f.read()
        counts = bytearray(SIZE * SIZE)
        at = 18
        for record in range(65536):
            bx, by = divmod(record, 256)
            kind = int.from_bytes(data[at : at + 2], "little")
            at += 2
            cells = [(8 * bx + i // 8, 8 * by + i % 8) for i in range(64)]
            if kind == 0:
                at += 4
                for x, y in cells:
                    counts[y * SIZE + x] = 2
            elif kind == 64:
                at += 128
                for x, y in cells:
                    counts[y * SIZE + x] = 1
            else:
                for x, y in cells:
                    n = int.from_bytes(data[at : at + 2], "little")
                    counts[y * SIZE + x] = min(n, 255)
                    at += 2 + 2 * n
        return counts

    def geodata_blocks(self, path):
        blocks = json.loads(run(GEODATA, "info", "--json", path).stdout)["blocks"]
        return blocks["flat"], blocks["complex"], blocks["multilayer"]

    def test_plain_name_is_a_north_up_height_map_of_layer_0(self):
        for name, (_, layers, blocks) in REGIONS.items():
            with self.subTest(name):
                path = self.paths[name]
                info = self.info(path)
                self.assertEqual(info["driverShortName"], "Velmora")
                self.assertEqual(info["size"], [SIZE, SIZE])
                self.assertEqual(info["geoTransform"], [0, 1, 0, 0, 0, -1])
                self.assertEqual(info["cornerCoordinates"]["lowerRight"], [SIZE, -SIZE])
                self.assertNotIn("coordinateSystem", info)
                self.assertNotIn("SUBDATASETS", info["metadata"])
                [band] = info["bands"]
                self.assertEqual((band["type"], band["block"]), ("Int16", [SIZE, 1]))
                self.assertEqual(band["description"], "layer 0")
                self.assertNotIn("noDataValue", band)
                metadata = info["metadata"][""]
                header = HEADER if name == "flat2" else bytes(18)
                self.assertEqual(metadata["HEADER"].lower(), header.hex())
                self.assertEqual(int(metadata["LAYERS"]), layers)
                counts = tuple(
                    int(metadata[key])
                    for key in ("FLAT_BLOCKS", "COMPLEX_BLOCKS", "MULTILAYER_BLOCKS")
                )
                self.assertEqual(counts, blocks or self.geodata_blocks(path))
                dataset = self.gdal.Open(path)
                self.assertSameCells(
                    dataset.GetRasterBand(1).ReadRaster(), self.exported(path, 0), "layer 0"
                )

    def test_views_by_name_read_as_the_exported_layers(self):
        path = self.paths["terrain"]
        layers = self.gdal.Open(prefixed(path, ":layers"))
        self.assertEqual(layers.RasterCount, 4)
        for layer in range(4):
            expected = self.exported(path, layer)
            band = layers.GetRasterBand(layer + 1)
            self.assertEqual(band.GetDescription(), f"layer {layer}")
            self.assertSameCells(band.ReadRaster(), expected, f"band {layer + 1}")
            one = self.gdal.Open(prefixed(path, f":layer{layer}"))
            self.assertEqual(one.RasterCount, 1)
            self.assertSameCells(one.GetRasterBand(1).ReadRaster(), expected, f"layer{layer}")
        # A window off the block grid, and another type, read the same cells as the whole band.
        window = layers.GetRasterBand(1).ReadRaster(5, 7, 3, 2, buf_type=self.gdal.GDT_Float32)
        whole = array.array("h", self.exported(path, 0))
        expected = [float(whole[y * SIZE + x]) for y in (7, 8) for x in (5, 6, 7)]
        self.assertEqual(list(array.array("f", window)), expected)

    def test_kinds_view_has_colours_names_and_attribute_table(self):
        path = self.paths["terrain"]
        dataset = self.gdal.Open(prefixed(path, ":kinds"))
        band = dataset.GetRasterBand(1)
        self.assertEqual(band.DataType, self.gdal.GDT_Byte)
        self.assertEqual(band.GetColorInterpretation(), self.gdal.GCI_PaletteIndex)
        colours = band.GetColorTable()
        self.assertEqual(
            [colours.GetColorEntry(k) for k in range(3)],
            [(64, 64, 64, 255), (128, 128, 128, 255), (192, 192, 192, 255)],
        )
        self.assertEqual(band.GetCategoryNames(), ["flat", "complex", "multi-layer"])
        info = self.info(prefixed(path, ":kinds"))["bands"][0]
        self.assertEqual(info["colorTable"]["entries"][2], [192, 192, 192, 255])
        self.assertEqual(info["categories"], ["flat", "complex", "multi-layer"])
        table = band.GetDefaultRAT()
        self.assertEqual(table.GetRowCount(), 3)
        names = [table.GetNameOfCol(c) for c in range(table.GetColumnCount())]
        blocks = [table.GetValueAsInt(r, names.index("Blocks")) for r in range(3)]
        self.assertEqual(tuple(blocks), self.geodata_blocks(path))
        kinds = band.ReadRaster()
        # Each block's top-left cell tells its kind; every cell of a block has it.
        counts = [0, 0, 0]
        for y in range(0, SIZE, 8):
            for k in kinds[y * SIZE : (y + 1) * SIZE : 8]:
                counts[k] += 1
        self.assertEqual(tuple(counts), tuple(blocks))

    def test_masks_mark_the_cells_that_hold_a_value_in_the_layer(self):
        for name, layer in (("terrain", 1), ("terrain", 3), ("multilayer", 0), ("multilayer", 9)):
            if layer >= REGIONS[name][1]:
                continue
            with self.subTest(name=name, layer=layer):
                path = self.paths[name]
                counts = self.value_counts(path)
                expected = bytes(255 if c > layer else 0 for c in counts)
                dataset = self.gdal.Open(prefixed(path, f":layer{layer}"))
                band = dataset.GetRasterBand(1)
                self.assertEqual(band.GetMaskFlags(), 0)
                mask_info = self.info(prefixed(path, f":layer{layer}"))["bands"][0]["mask"]
                self.assertEqual(mask_info["flags"], [])
                self.assertEqual(mask_info["overviews"][2]["size"], [SIZE // 8, SIZE // 8])
                self.assertSameCells(band.GetMaskBand().ReadRaster(), expected, "mask", 1)
                # The mask's overviews sample as the band's.
                mask8 = band.GetMaskBand().GetOverview(2).ReadRaster()
                sampled = bytes(expected[y * SIZE + x] for y in range(0, SIZE, 8)
                                for x in range(0, SIZE, 8))
                self.assertSameCells(mask8, sampled, "mask overview", 1, SIZE // 8)
        # Statistics and histograms count only the cells that hold a value.
        path = self.paths["terrain"]
        stats_path = self.make("stats.dat", "terrain")
        counts = self.value_counts(path)
        heights = array.array("h", self.exported(path, 1))
        held = [h for h, c in zip(heights, counts) if c > 1]
        dataset = self.gdal.Open(prefixed(stats_path, ":layer1"))
        band = dataset.GetRasterBand(1)
        low, high, mean, _ = band.ComputeStatistics(False)
        self.assertEqual((low, high), (min(held), max(held)))
        self.assertAlmostEqual(mean, sum(held) / len(held), places=6)
        self.assertEqual(band.ComputeRasterMinMax(False), (min(held), max(held)))
        histogram = band.GetHistogram(low - 0.5, high + 0.5, 16, False, False)
        self.assertEqual(sum(histogram), len(held))
        # A histogram of no buckets is refused, not counted past its end (the bindings refuse it
        # themselves, so through the C interface).
        library = ctypes.CDLL(ctypes.util.find_library("gdal"))
        library.GDALGetRasterHistogramEx.argtypes = [
            ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_int,
            ctypes.POINTER(ctypes.c_uint64), ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
            ctypes.c_void_p]
        guard = (ctypes.c_uint64 * 2)(7, 7)
        self.gdal.PushErrorHandler("CPLQuietErrorHandler")
        refused = library.GDALGetRasterHistogramEx(
            int(band.this), low, high, 0, guard, 1, 0, None, None)
        self.gdal.PopErrorHandler()
        self.assertEqual(refused, self.gdal.CE_Failure)
        self.assertEqual(list(guard), [7, 7])
        self.assertEqual(
            float(band.GetMetadataItem("STATISTICS_VALID_PERCENT")),
            float("%.4g" % (100 * len(held) / SIZE**2)),
        )
        # Layer 0 of flat and complex blocks holds a value in every cell.
        dataset = self.gdal.Open(self.paths["complex"])
        self.assertEqual(dataset.GetRasterBand(1).GetMaskFlags(), self.gdal.GMF_ALL_VALID)

    def test_own_overviews_sample_every_nth_cell(self):
        path = self.paths["terrain"]
        dataset = self.gdal.Open(path)
        band = dataset.GetRasterBand(1)
        self.assertEqual(
            [band.GetOverview(i).XSize for i in range(band.GetOverviewCount())],
            [1024, 512, 256, 128, 64, 32, 16, 8],
        )
        whole = array.array("h", self.exported(path, 0))
        for i, step in ((0, 2), (7, 256)):
            overview = array.array("h", band.GetOverview(i).ReadRaster())
            expected = array.array(
                "h", (whole[y * SIZE + x] for y in range(0, SIZE, step)
                      for x in range(0, SIZE, step))
            )
            self.assertEqual(overview, expected, f"overview {step}")

    def test_sidecars_go_to_aux_xml_and_external_overviews_replace_the_own(self):
        path = self.make("sidecars/2_3.dat", "terrain")
        run("gdalinfo", "-stats", path)
        run("gdal_edit.py", "-ro", "-a_nodata", "-7", "-a_ullr", "10", "20", "30", "0", path)
        self.assertTrue(os.path.exists(path + ".aux.xml"))
        info = self.info(path)
        self.assertEqual(info["geoTransform"], [10, 20 / SIZE, 0, 20, 0, -20 / SIZE])
        self.assertEqual(info["bands"][0]["noDataValue"], -7)
        self.assertIn("STATISTICS_MEAN", info["bands"][0]["metadata"][""])
        # Update stays refused.
        result = run("gdal_edit.py", "-a_nodata", "1", path, check=False)
        self.assertNotEqual(result.returncode, 0)
        run("gdaladdo", "-q", "-ro", "-r", "nearest", path, "4", "16")
        self.assertTrue(os.path.exists(path + ".ovr"))
        dataset = self.gdal.Open(path)
        band = dataset.GetRasterBand(1)
        self.assertEqual(
            [band.GetOverview(i).XSize for i in range(band.GetOverviewCount())], [512, 128]
        )
        whole = array.array("h", self.exported(path, 0))
        overview = array.array("h", band.GetOverview(0).ReadRaster())
        self.assertEqual(overview[1], whole[4 + 1], "the .ovr samples cells")
        files = self.gdal.Open(prefixed(path)).GetFileList()
        self.assertEqual(files[0], path)
        self.assertEqual(set(files), {path, path + ".aux.xml", path + ".ovr"})
        # A view of its own keeps its settings apart from the height map's.
        kinds = self.info(prefixed(path, ":kinds"))
        self.assertEqual(kinds["geoTransform"], [2 * SIZE, 1, 0, -3 * SIZE, 0, -1])

    def test_virtual_files_read_as_the_file(self):
        path = self.paths["terrain"]
        with open(path, "rb") as f:
            data = f.read()
        expected = self.exported(path, 0)
        zipped = os.path.join(self.work, "world.zip")
        subprocess.run(["zip", "-q", "-j", zipped, path], check=True)
        gzipped = os.path.join(self.work, "7_5.dat.gz")
        with open(gzipped, "wb") as f:
            subprocess.run(["gzip", "-c", path], stdout=f, check=True)
        self.gdal.FileFromMemBuffer("/vsimem/4_1.dat", data)
        try:
            names = {
                "vsizip": (f"/vsizip/{zipped}/terrain.dat", [0, 1, 0, 0, 0, -1]),
                "vsizip prefixed": (prefixed(f"/vsizip/{zipped}/terrain.dat"), None),
                "vsigzip": (f"/vsigzip/{gzipped}", [7 * SIZE, 1, 0, -5 * SIZE, 0, -1]),
                "vsimem": ("/vsimem/4_1.dat", [4 * SIZE, 1, 0, -1 * SIZE, 0, -1]),
            }
            for case, (name, transform) in names.items():
                with self.subTest(case):
                    dataset = self.gdal.Open(name)
                    self.assertEqual(dataset.GetDriver().ShortName, "Velmora")
                    band = dataset.GetRasterBand(1).ReadRaster()
                    self.assertSameCells(band, expected, case)
                    if transform:
                        self.assertEqual(list(dataset.GetGeoTransform()), transform)
        finally:
            self.gdal.Unlink("/vsimem/4_1.dat")

    def test_four_regions_make_a_seamless_world_vrt(self):
        world = os.path.join(self.work, "world")
        kinds = {(0, 0): "terrain", (1, 0): "complex", (0, 1): "multilayer", (1, 1): "flat"}
        regions = {
            place: self.make(f"world/{place[0]}_{place[1]:03d}.dat", kind)
            for place, kind in kinds.items()
        }
        vrt = os.path.join(world, "world.vrt")
        run("gdalbuildvrt", "-q", vrt, *sorted(regions.values()))
        dataset = self.gdal.Open(vrt)
        self.assertEqual((dataset.RasterXSize, dataset.RasterYSize), (2 * SIZE, 2 * SIZE))
        self.assertEqual(list(dataset.GetGeoTransform()), [0, 1, 0, 0, 0, -1])
        band = dataset.GetRasterBand(1)
        for (x, y), path in regions.items():
            with self.subTest(region=(x, y)):
                cells = band.ReadRaster(x * SIZE, y * SIZE, SIZE, SIZE)
                self.assertSameCells(cells, self.exported(path, 0), f"region {x}_{y}")

    def test_random_bytes_are_not_claimed_and_every_region_is(self):
        random_path = os.path.join(self.work, "random.dat")
        with open(random_path, "wb") as f:
            f.write(os.urandom(9_000_000))
        text_path = os.path.join(self.work, "text.dat")
        with open(text_path, "w") as f:
            f.write("not a region file\n" * 40000)
        for path in (random_path, text_path):
            with self.subTest(path=os.path.basename(path)):
                result = run("gdalinfo", path, check=False)
                self.assertGreater(result.returncode, 0)
                self.assertIn("not recognized as a supported file format", result.stderr)
                self.assertIsNone(self.gdal.IdentifyDriver(path))
        for name, path in self.paths.items():
            with self.subTest(name):
                self.assertEqual(self.gdal.IdentifyDriver(path).ShortName, "Velmora")

    def test_bad_names_and_files_through_the_prefix_fail_with_the_readers_words(self):
        truncated = self.make("truncated.dat", "truncated", "1000")
        badtype = self.make("badtype.dat", "badtype", "300", "5")
        empty = os.path.join(self.work, "empty.dat")
        open(empty, "wb").close()
        missing = os.path.join(self.work, "missing.dat")
        complex_path = self.paths["complex"]
        cases = {
            "truncated": (prefixed(truncated), f"{truncated}: Unexpected file format."),
            "bad type": (prefixed(badtype, ":kinds"), f"{badtype}: Unexpected file format."),
            "empty": (prefixed(empty), f"layer 0 is not in {empty} (it has 0 layers)"),
            "missing": (prefixed(missing), f"{missing}: {missing} was not found."),
            "layer above": (
                prefixed(complex_path, ":layer1"),
                f"layer 1 is not in {complex_path} (it has 1 layer)",
            ),
            "bad suffix": (prefixed(complex_path, ":heights"), "Not a Velmora name"),
            "bad place": (complex_path, "REGION=north is not a region's place"),
        }
        for case, (name, words) in cases.items():
            with self.subTest(case):
                options = ["-oo", "REGION=north"] if case == "bad place" else []
                result = run("gdalinfo", *options, name, check=False)
                # A negative status is a signal: the tool crashed.
                self.assertGreater(result.returncode, 0)
                self.assertIn(words, result.stderr)
                if case in ("truncated", "bad type", "missing"):
                    self.assertNotIn("is not in", result.stderr)

    def test_a_file_opened_again_while_open_reads_as_it_is_now(self):
        path = os.path.join(self.work, "again.dat")
        shutil.copy(self.paths["terrain"], path)
        held = self.gdal.Open(prefixed(path, ":layers"))
        again = self.gdal.Open(prefixed(path, ":layers"))
        self.assertSameCells(
            again.GetRasterBand(3).GetMaskBand().ReadRaster(),
            held.GetRasterBand(3).GetMaskBand().ReadRaster(),
            "the same file opened twice",
        )
        # Another region written over it, with a later time, while the first dataset is open.
        shutil.copy(self.paths["multilayer"], path)
        stat = os.stat(path)
        os.utime(path, (stat.st_atime, stat.st_mtime + 5))
        changed = self.gdal.Open(prefixed(path, ":layers"))
        self.assertEqual(changed.RasterCount, 8)
        self.assertSameCells(
            changed.GetRasterBand(1).ReadRaster(),
            self.exported(self.paths["multilayer"], 0),
            "the region written over it",
        )
        del held, again

    def test_every_view_refuses_update_and_leaves_the_file_alone(self):
        path = self.make("readonly/1_1.dat", "terrain")
        with open(path, "rb") as f:
            before = f.read()
        names = [path, prefixed(path), prefixed(path, ":layers"), prefixed(path, ":kinds")]
        names += [prefixed(path, f":layer{n}") for n in range(4)]
        for name in names:
            with self.subTest(name):
                with self.assertRaisesRegex(RuntimeError, "opens region files read-only"):
                    self.gdal.OpenEx(name, self.gdal.OF_RASTER | self.gdal.OF_UPDATE)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(os.listdir(os.path.dirname(path)), ["1_1.dat"])

    def test_region_option_places_any_name(self):
        info = self.info(self.paths["flat"], "-oo", "REGION=3_4")
        self.assertEqual(info["geoTransform"], [3 * SIZE, 1, 0, -4 * SIZE, 0, -1])

    def test_a_path_with_quotes_and_backslashes_opens_by_its_escaped_name(self):
        path = self.make('odd "name" \\ here.dat', "complex")
        for suffix in ("", ":kinds", ":layer0"):
            with self.subTest(suffix=suffix):
                dataset = self.gdal.Open(prefixed(path, suffix))
                self.assertEqual(dataset.GetFileList()[0], path)
        dataset = self.gdal.Open(prefixed(path))
        self.assertSameCells(
            dataset.GetRasterBand(1).ReadRaster(), self.exported(path, 0), "quoted"
        )

    def test_eight_threads_on_one_dataset_read_the_right_cells(self):
        path = self.paths["terrain"]
        dataset = self.gdal.Open(prefixed(path, ":layers"))
        expected = [self.exported(path, layer) for layer in range(4)]
        failures = []

        def read(slot):
            for turn in range(4):
                layer = (slot + turn) % 4
                band = dataset.GetRasterBand(layer + 1)
                rows = [band.ReadRaster(0, y, SIZE, 64) for y in range(0, SIZE, 64)]
                if b"".join(rows) != expected[layer]:
                    failures.append((slot, layer))

        threads = [threading.Thread(target=read, args=(i,)) for i in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])

    def test_translate_to_geotiff_keeps_the_place_and_cells(self):
        path = self.make("5_6.dat", "terrain")
        tif = os.path.join(self.work, "terrain.tif")
        run("gdal_translate", "-q", "-of", "GTiff", path, tif)
        dataset = self.gdal.Open(tif)
        self.assertEqual(list(dataset.GetGeoTransform()), [5 * SIZE, 1, 0, -6 * SIZE, 0, -1])
        self.assertSameCells(
            dataset.GetRasterBand(1).ReadRaster(), self.exported(path, 0), "GeoTIFF"
        )


if __name__ == "__main__":
    if shutil.which("gdalinfo") is None:
        print("gdalinfo is missing: skipped")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
