#pragma once

#include "imaging/graphics/TBackThread.h"
#include "imaging/graphics/TiffWriter.h"
#include "testkit/WaitFor.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

// Image files the imaging tests read, made in memory.
namespace zvImaging70::samples {

inline QImage picture(int w, int h, QColor colour = Qt::blue)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // A mark in the top-left quarter shows which way up the picture is.
    p.fillRect(0, 0, std::max(1, w / 4), std::max(1, h / 4), colour);
    return img;
}

inline QByteArray encoded(const QImage &img, const char *format)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    writer.write(img);
    return out.data();
}

inline QByteArray jpeg(int w, int h) { return encoded(picture(w, h), "jpeg"); }
inline QByteArray png(int w, int h) { return encoded(picture(w, h), "png"); }

inline QByteArray tiff(int pages, int w, int h)
{
    QList<QImage> list;
    for (int i = 0; i < pages; ++i)
        list << picture(w + i, h, QColor::fromHsv(40 * i, 255, 255));
    return WriteTiffPages(list);
}

// A directory offset far past the end of any small file: the TIFF reader once grew its stream to
// an offset it was asked to seek to, gigabytes for one small file.
inline QByteArray offsetPastTheEnd()
{
    QByteArray bytes;
    const quint32 offset = 2214855168u;
    for (int i = 0; i < 4; ++i)
        bytes += char(quint8(offset >> (8 * i)));
    return bytes;
}

// A TIFF of 1,028 bytes whose first directory lies past its end.
inline QByteArray tiffDirectoryPastTheEnd()
{
    return QByteArray("II\x2A\x00", 4) + offsetPastTheEnd() + QByteArray(1020, '\0');
}

// A TIFF of one page of 30 x 20 whose next directory lies past its end (the shape a fuzzer found:
// the page decodes, then the page types are read, and the reader seeks on to the next one).
inline QByteArray tiffNextDirectoryPastTheEnd()
{
    QByteArray file = tiff(1, 30, 20);
    const auto u16 = [&file](qsizetype at) { return quint32(quint8(file.at(at))) | quint32(quint8(file.at(at + 1))) << 8; };
    const qsizetype directory = qsizetype(u16(4) | u16(6) << 16);
    const qsizetype next = directory + 2 + 12 * qsizetype(u16(directory));
    if (!file.startsWith("II") || next + 4 > file.size())
        return {};
    return file.replace(next, 4, offsetPastTheEnd());
}

inline QByteArray bigEndian(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A PNG chunk: its length, type, data and check bytes.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const QByteArray &part : {type, data}) {
        for (const char byte : part) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
    }
    return bigEndian(quint32(data.size())) + type + data + bigEndian(c ^ 0xFFFFFFFFu);
}

// A PNG of w x h RGB pixels that holds no pixel data: its size can be read, its pixels not.
inline QByteArray pngHead(quint32 w, quint32 h)
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", bigEndian(w) + bigEndian(h) + QByteArray("\x08\x02\x00\x00\x00", 5))
           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

// A PNG of w x h transparent black RGBA pixels, whole and valid, whose image data is one deflate
// block repeating "258 zeros again": about 1/160 of the 4 w h bytes it decodes to (a 8000 x 8000
// picture, 256 MB decoded, in 1.6 MB). Written bit by bit here, in a few milliseconds; the
// library's own compressor takes seconds over that many bytes.
inline QByteArray expandingPng(quint32 w, quint32 h)
{
    QByteArray deflate("\x78\x01", 2); // no dictionary, fastest
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int n) { // least significant bit first
        for (int k = 0; k < n; ++k) {
            bits |= ((value >> k) & 1) << count;
            if (++count == 8) {
                deflate += char(bits);
                bits = 0;
                count = 0;
            }
        }
    };
    // Fixed codes are written most significant bit first.
    const auto code = [&](quint32 value, int n) {
        for (int k = n - 1; k >= 0; --k)
            put((value >> k) & 1, 1);
    };
    const qint64 total = qint64(h) * (1 + 4 * qint64(w)); // each row: its filter byte, then the pixels
    put(1, 1); // the last block
    put(1, 2); // fixed codes
    code(0x30, 8); // a literal zero
    qint64 left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // the end of the block
    if (count > 0)
        deflate += char(bits);
    const quint32 adler = quint32(total % 65521) << 16 | 1u; // the sums of zeros
    deflate += bigEndian(adler);
    return QByteArray("\x89PNG\r\n\x1A\n", 8)
           + pngChunk("IHDR", bigEndian(w) + bigEndian(h) + QByteArray("\x08\x06\x00\x00\x00", 5))
           + pngChunk("IDAT", deflate) + pngChunk("IEND", {});
}

// A GIF of a screen of w x h and one 1 x 1 frame of two bytes of image data, after a comment of
// commentBlocks blocks of 255 bytes.
inline QByteArray gifOfScreen(int w, int h, int commentBlocks = 0)
{
    const auto word = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    QByteArray out = "GIF89a" + word(w) + word(h) + QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    if (commentBlocks > 0) {
        out += QByteArray("\x21\xfe", 2);
        for (int i = 0; i < commentBlocks; ++i)
            out += char(255) + QByteArray(255, 'x');
        out += '\0';
    }
    return out + QByteArray(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
}

// A GIF of an 8192 x 16380 screen (512 MB decoded, just within the toolkit's limit) and one
// 1 x 1 frame, padded with a comment to 33 KB: a file long enough for the screen, image data of
// two bytes.
inline QByteArray paddedGif()
{
    return gifOfScreen(8192, 16380, 132);
}

// One white 1 x 1 GIF.
inline QByteArray gif()
{
    static const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00"
                                ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    return QByteArray(bytes, sizeof bytes - 1);
}

struct PdfPage
{
    int width = 612;
    int height = 792;
    QString rotate; // the page's own "/Rotate" entry; empty: none
};

// A PDF document of the pages; inheritedRotate goes into the page tree's root.
inline QByteArray pdf(const QList<PdfPage> &pages, const QString &inheritedRotate = {})
{
    QList<QByteArray> objects;
    QByteArray kids;
    const int first = 3;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(first + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray tree = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size());
    if (!inheritedRotate.isEmpty())
        tree += " /Rotate " + inheritedRotate.toLatin1();
    objects << tree + " >>";
    for (int i = 0; i < pages.size(); ++i) {
        const PdfPage &p = pages.at(i);
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(p.width) + " "
                          + QByteArray::number(p.height) + "] /Contents " + QByteArray::number(first + 2 * i + 1) + " 0 R";
        if (!p.rotate.isEmpty())
            page += " /Rotate " + p.rotate.toLatin1();
        objects << page + " >>";
        const QByteArray content = "0 0 1 rg 0 " + QByteArray::number(p.height * 3 / 4) + " "
                                   + QByteArray::number(p.width / 4) + " " + QByteArray::number(p.height / 4) + " re f";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray pdfPages(int count)
{
    return pdf(QList<PdfPage>(count, PdfPage{}));
}

// Waits until every image worker has ended and been freed.
inline void expectNoWorkers()
{
    EXPECT_TRUE(zv::testkit::waitFor([] { return LiveWorkerCount() == 0; })) << LiveWorkerCount();
}

} // namespace zvImaging70::samples

#include "imaging/graphics/TGraphicLink.h"
#include "imaging/graphics/TGraphicWrapper.h"

namespace zvImaging70::samples {

// The graphic of the bytes, read whole as the viewer reads what the user opened, or as a preview.
inline IGraphicPtr graphicOf(const QByteArray &bytes, PictureRead read = PictureRead::Whole)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TGraphicWrapper::Create(buffer, read);
}

// Waits until the graphic is loaded (or failed) and its worker has nothing left to do.
inline bool settled(const IGraphicPtr &graphic, int timeoutMs = 20000)
{
    return zv::testkit::waitFor([&] { return !graphic->GetBusy(); }, timeoutMs);
}

// Runs action, then waits until the graphic's worker has taken it up and gone idle again.
template <class Action>
void settleAfter(const IGraphicPtr &graphic, Action action)
{
    std::unique_ptr<TGraphicLink> link = graphic->GetLink();
    int busyChanges = 0;
    link->OnBusyChanged = [&](IGraphic *) { ++busyChanges; };
    action();
    EXPECT_TRUE(zv::testkit::waitFor([&] { return busyChanges >= 2 && !graphic->GetBusy(); }));
}

// What the links of a graphic heard, in order.
struct LinkLog
{
    explicit LinkLog(IGraphic &graphic)
        : link(graphic.GetLink())
    {
        link->OnChanged = [this](IGraphic *) { events << QStringLiteral("changed"); };
        link->OnBusyChanged = [this](IGraphic *) { events << QStringLiteral("busy"); };
        link->OnDataChanged = [this](IGraphic *) { events << QStringLiteral("data"); };
        link->OnLoaded = [this](IGraphic *) { events << QStringLiteral("loaded"); };
        link->OnLoadError = [this](IGraphic *) { events << QStringLiteral("error"); };
    }
    std::unique_ptr<TGraphicLink> link;
    QStringList events;
};

} // namespace zvImaging70::samples
