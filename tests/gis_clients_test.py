#!/usr/bin/python3
"""Region files in the GIS clients that users run: rasterio and QGIS (headless).

    gis_clients_test.py GEOGEN GEODATA PLUGIN_DIR SCREENSHOT.png

rasterio reads band 1 and the transform of a placed region. QGIS's sublayer query on a region
file gives its layer-0 height map alone; QGIS loads a region and a VRT of four regions as valid
layers drawn with its default single-band grey renderer, logs no transformation error, and draws
the world of four into SCREENSHOT.png. Exit status 0 passed, 1 failed, 77 skipped (no rasterio or
QGIS).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

GEOGEN, GEODATA, PLUGIN_DIR, SCREENSHOT = sys.argv[1:5]
SIZE = 2048
# The world of the screenshot: place and geogen's command.
WORLD = {
    (0, 0): ["terrain"],
    (1, 0): ["complex"],
    (0, 1): ["flat", "3000", "0"],
    (1, 1): ["terrain"],
}

os.environ["GDAL_DRIVER_PATH"] = PLUGIN_DIR
os.environ["QT_QPA_PLATFORM"] = "offscreen"


def run(*args):
    return subprocess.run(args, check=True, capture_output=True)


class GisClientsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.regions = {}
        for (x, y), command in WORLD.items():
            path = os.path.join(cls.work, f"{x}_{y}.dat")
            run(GEOGEN, command[0], path, *command[1:])
            cls.regions[x, y] = path
        cls.vrt = os.path.join(cls.work, "world.vrt")
        run("gdalbuildvrt", "-q", cls.vrt, *sorted(cls.regions.values()))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def exported_layer0(self, path):
        out = os.path.join(self.work, "layer0.raw")
        run(GEODATA, "export-raw", path, "--layer", "0", "-o", out)
        with open(out, "rb") as f:
            return f.read()

    def test_rasterio_reads_band_1_and_the_transform(self):
        import rasterio
        from affine import Affine

        path = self.regions[1, 1]
        with rasterio.open(path) as dataset:
            self.assertEqual((dataset.count, dataset.width, dataset.height), (1, SIZE, SIZE))
            self.assertEqual(dataset.transform, Affine(1, 0, SIZE, 0, -1, -SIZE))
            self.assertIsNone(dataset.crs)
            band = dataset.read(1)
        self.assertEqual(str(band.dtype), "int16")
        self.assertTrue(band.tobytes() == self.exported_layer0(path), "band 1 differs")

    def test_qgis_takes_regions_and_their_world_as_grey_height_maps(self):
        from qgis.core import (
            QgsApplication,
            QgsMapRendererSequentialJob,
            QgsMapSettings,
            QgsProviderRegistry,
            QgsRasterLayer,
        )
        from qgis.PyQt.QtCore import QSize

        messages = []
        QgsApplication.messageLog().messageReceived.connect(
            lambda message, tag, level: messages.append(message)
        )
        region = self.regions[1, 0]
        sublayers = QgsProviderRegistry.instance().querySublayers(region)
        self.assertEqual([(s.providerKey(), s.uri()) for s in sublayers], [("gdal", region)])

        layers = {
            "region": QgsRasterLayer(region, "region", "gdal"),
            "world": QgsRasterLayer(self.vrt, "world", "gdal"),
        }
        for name, layer in layers.items():
            with self.subTest(name):
                self.assertTrue(layer.isValid())
                self.assertEqual(layer.bandCount(), 1)
                self.assertEqual(layer.renderer().type(), "singlebandgray")
        self.assertEqual(layers["region"].extent().toString(0), "2048,-2048 : 4096,0")
        self.assertEqual(layers["world"].extent().toString(0), "0,-4096 : 4096,0")

        settings = QgsMapSettings()
        settings.setLayers([layers["world"]])
        settings.setExtent(layers["world"].extent())
        settings.setOutputSize(QSize(800, 800))
        job = QgsMapRendererSequentialJob(settings)
        job.start()
        job.waitForFinished()
        image = job.renderedImage()
        os.makedirs(os.path.dirname(SCREENSHOT), exist_ok=True)
        self.assertTrue(image.save(SCREENSHOT, "PNG"))
        # Four regions, four different pictures: the quarters differ from each other.
        quarters = {
            image.pixel(x, y) for x, y in ((200, 200), (600, 200), (200, 600), (600, 600))
        }
        self.assertGreater(len(quarters), 1)
        self.assertEqual(
            [m for m in messages if "Unable to compute a transformation" in m], []
        )


if __name__ == "__main__":
    try:
        import rasterio  # noqa: F401
        import qgis.core  # noqa: F401
    except ImportError as missing:
        print(f"{missing}: skipped")
        sys.exit(77)
    # One QGIS for the run, ended after every layer of the tests is gone.
    from qgis.core import QgsApplication

    qgis_app = QgsApplication([], False)
    qgis_app.initQgis()
    result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    qgis_app.exitQgis()
    sys.exit(0 if result.wasSuccessful() else 1)
