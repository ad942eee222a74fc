#include "io/GeoTiff.h"

#include <algorithm>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_frmts.h>
#include <memory>
#include <mutex>
#include <ogr_srs_api.h>
#include <optional>

#include "io/AtomicFile.h"
#include "io/NumberText.h"
#include "planet/ParallelFor.h"
#include "planet/WorkerCount.h"

namespace {

// Rows filled side by side before GDAL takes them: a few MB at the widest images.
constexpr int32_t kBandRows = 64;

// Rows reach GDAL in order and leave in strips, so a small block cache is enough; GDAL's own default (5% of
// the memory) would hold a gigabyte of a wide image before writing any of it.
constexpr int64_t kBlockCacheBytes = 64 << 20;

// GTiff alone: this program opens no other format, and registering every driver would load plugins.
GDALDriverH geoTiffDriver() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        GDALSetCacheMax64(kBlockCacheBytes);
        GDALRegister_GTiff();
    });
    return GDALGetDriverByName("GTiff");
}

// For the length of one write, on this thread: GDAL's messages kept from standard error (the last one
// says what failed), and no ".aux.xml" beside the temporary file, which would stay behind when it is
// renamed (everything written here has its place in the TIFF itself).
class GdalWriteScope {
public:
    GdalWriteScope() {
        if (const char* pam = CPLGetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr)) mPam = pam;
        CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~GdalWriteScope() {
        CPLPopErrorHandler();
        CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", mPam ? mPam->c_str() : nullptr);
    }
    GdalWriteScope(const GdalWriteScope&) = delete;
    GdalWriteScope& operator=(const GdalWriteScope&) = delete;

    static bool failed() { return CPLGetLastErrorType() >= CE_Failure; }
    // "what (GDAL's last message)", or `what` alone when GDAL said nothing.
    static std::string problem(const std::string& what) {
        const std::string said = CPLGetLastErrorMsg();
        return said.empty() ? what : what + " (" + said + ")";
    }

private:
    std::optional<std::string> mPam;
};

struct DatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct SpatialReferenceDestroyer {
    void operator()(void* srs) const { OSRDestroySpatialReference(srs); }
};

std::string describe(GDALDatasetH dataset, const GeoTiffImage& image) {
    // Pixel is area (GDAL's default): the corners of the grid, not the centres of its pixels. A tile's
    // corner is whole pixels from the image's, so tiles and image share one grid.
    const double across = 360.0 / image.width, down = -180.0 / image.height;
    double transform[6] = {-180.0 + image.window.x * across, across, 0.0,
                           90.0 + image.window.y * down,     0.0,    down};
    if (GDALSetGeoTransform(dataset, transform) != CE_None)
        return GdalWriteScope::problem("cannot set the geotransform");
    const std::unique_ptr<void, SpatialReferenceDestroyer> sphere(OSRNewSpatialReference(nullptr));
    if (!sphere ||
        OSRImportFromProj4(sphere.get(), sphereProjText(image.sphereRadius).c_str()) != OGRERR_NONE)
        return GdalWriteScope::problem("cannot make the coordinate system " +
                                       sphereProjText(image.sphereRadius));
    if (GDALSetSpatialRef(dataset, sphere.get()) != CE_None)
        return GdalWriteScope::problem("cannot set the coordinate system");
    GDALSetMetadataItem(dataset, "TIFFTAG_SOFTWARE", "Geodrome", nullptr);
    for (const auto& [key, value] : image.metadata)
        GDALSetMetadataItem(dataset, key.c_str(), value.c_str(), nullptr);
    GDALSetDescription(GDALGetRasterBand(dataset, 1), image.bandDescription.c_str());
    return GdalWriteScope::failed() ? GdalWriteScope::problem("cannot describe the image") : std::string();
}

std::string writeRows(GDALDatasetH dataset, const GeoTiffImage& image, const FloatRowFiller& fillRow,
                      const PngProgress& progress) {
    const int32_t columns = image.window.width, height = image.window.height;
    const size_t width = size_t(columns);
    std::vector<float> band(width * size_t(std::min(kBandRows, height)));
    GDALRasterBandH values = GDALGetRasterBand(dataset, 1);
    for (int32_t top = 0; top < height; top += kBandRows) {
        const int32_t rows = std::min(kBandRows, height - top);
        parallelFor(size_t(rows), 1, [&](size_t begin, size_t end) {
            for (size_t row = begin; row < end; ++row) fillRow(top + int32_t(row), band.data() + row * width);
        });
        if (GDALRasterIO(values, GF_Write, 0, top, columns, rows, band.data(), columns, rows, GDT_Float32, 0,
                         0) != CE_None)
            return GdalWriteScope::problem("writing failed");
        if (progress) progress(top + rows, height);
    }
    return {};
}

} // namespace

std::string sphereProjText(float radius) {
    return "+proj=longlat +R=" + shortestText(radius) + " +no_defs";
}

std::string writeFloatGeoTiff(AtomicFile& file, const GeoTiffImage& image, const FloatRowFiller& fillRow,
                              const PngProgress& progress) {
    if (!file.ok()) return "writing failed";
    const GdalWriteScope scope;
    GDALDriverH driver = geoTiffDriver();
    if (driver == nullptr) return GdalWriteScope::problem("GDAL has no GeoTIFF driver");
    // A file over 4 GB (the widest images) needs BigTIFF; GDAL tells from the size and compression.
    // Strips of 16 rows compressed on every worker thread, each strip on its own: the same bytes with any
    // number of them.
    const std::string threads = "NUM_THREADS=" + std::to_string(workerCount());
    const char* const options[] = {"COMPRESS=DEFLATE", "PREDICTOR=3",   "BLOCKYSIZE=16",
                                   "BIGTIFF=IF_SAFER", threads.c_str(), nullptr};
    Dataset dataset(GDALCreate(driver, file.libraryPath().c_str(), image.window.width, image.window.height, 1,
                               GDT_Float32, options));
    if (!dataset) return GdalWriteScope::problem("GDAL cannot create the GeoTIFF");
    if (std::string problem = describe(dataset.get(), image); !problem.empty()) return problem;
    if (std::string problem = writeRows(dataset.get(), image, fillRow, progress); !problem.empty())
        return problem;
    dataset.reset(); // the last strips and the directory are written as it closes
    return GdalWriteScope::failed() ? GdalWriteScope::problem("writing failed") : std::string();
}
