/*
 * Checks that the two built-in silhouettes decode as JPEG pictures and do not hold the same bytes.
 */
#include "imaging/frames/ImagingResources.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace zvImaging70;

TEST(ImagingResources, ThePhotoSilhouettesAreJpegPictures)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {{"SILHOUETTEB", SilhouetteBData()}, {"SILHOUETTEX", SilhouetteXData()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QBuffer buffer;
        buffer.setData(row.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // No format or file name is given, so the reader has to tell the format from the bytes
        // themselves.
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        EXPECT_FALSE(reader.read().isNull());
    }
    EXPECT_NE(SilhouetteBData(), SilhouetteXData());
}
