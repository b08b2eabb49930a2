// The plugin's entry point, which GDAL calls when it loads gdal_Velmora.so.

#include "gdal/VelmoraDataset.h"

#include <gdal_priv.h>

extern "C" __attribute__((visibility("default"))) void GDALRegister_Velmora()
{
    // The plugin is tied to the GDAL version whose headers it was built with; under a library of
    // another major or minor version nothing is registered.
    if (!GDAL_CHECK_VERSION("Velmora"))
        return;
    // A repeated call stops here, so a second driver is neither allocated nor listed.
    if (GDALGetDriverByName("Velmora") != nullptr)
        return;
    auto* driver = new GDALDriver();
    driver->SetDescription("Velmora");
    driver->SetMetadataItem(GDAL_DCAP_RASTER, "YES");
    driver->SetMetadataItem(GDAL_DMD_LONGNAME, "Velmora geodata region");
    driver->SetMetadataItem(GDAL_DMD_EXTENSION, "dat");
    driver->SetMetadataItem(GDAL_DCAP_VIRTUALIO, "YES");
    driver->SetMetadataItem(
        GDAL_DMD_OPENOPTIONLIST,
        "<OpenOptionList>"
        "<Option name='REGION' type='string' description='The place X_Y of the region "
        "in its world, as a file named X_Y.dat has it'/>"
        "</OpenOptionList>");
    driver->pfnIdentify = CVelmoraDataset::Identify;
    driver->pfnOpen = CVelmoraDataset::Open;
    // The manager owns the driver from here on, so nothing here deletes it.
    GetGDALDriverManager()->RegisterDriver(driver);
}
