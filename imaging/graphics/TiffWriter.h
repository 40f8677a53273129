#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace zvImaging70 {

// How one page of a TIFF file is stored.
struct TiffPageStorage
{
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    int photometric = -1; // the TIFF code; -1 when the file names none
    int compression = 1;  // the TIFF code; 1 is none
};

// The storage of each page of a TIFF file, first page first; empty for data that is no TIFF.
ZV_IMAGING_EXPORT QList<TiffPageStorage> ReadTiffStorage(const QByteArray &Data);

// Page Page (from 0) of a TIFF file reduced to Target as its strips are read, no strip decoded
// taking more than Budget bytes: null when the page is tiled, stored in strips larger than that,
// or cannot be read.
ZV_IMAGING_EXPORT QImage ReadReducedTiffPage(const QByteArray &Data, int Page, QSize Target, qint64 Budget);

// The pages as one TIFF file. A page whose Storage (by position) is one bit of one sample, a
// black and white scan, stays one bit with its compression (G4 fax, say; one this library
// cannot write becomes G4) and its photometric interpretation; the others are LZW, grey pages
// as 8-bit grey, the rest as 8-bit RGB or RGBA. Empty when a page cannot be written.
ZV_IMAGING_EXPORT QByteArray WriteTiffPages(const QList<QImage> &Pages, const QList<TiffPageStorage> &Storage = {});

} // namespace zvImaging70
