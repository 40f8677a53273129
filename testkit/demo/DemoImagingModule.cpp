/*
 * Answers the imaging calls from one in-memory state: images, progress notes, procedure entries
 * and the address of the file share. A capture runs in steps: MAGGADDIMAGE checks the fields,
 * numbers the image and answers with the folder and file name for the bytes; a filing call then
 * names that number with a note, procedure or specimen. The listings are built from the same
 * images through State::list and State::record, and hold no images until setShare gives a folder.
 * addDemoData numbers the demo images in order and demoFiles supplies bytes under the matching
 * names, so the two must change together.
 */
#include "testkit/demo/DemoImagingModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/EncipheredPiece.h"
#include "testkit/broker/ServerDates.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/webdav/LoopbackShare.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>

#include <mutex>

namespace zv::testkit {
namespace {

// Object types the server files: one image, a group of images, an object opened by address.
constexpr int singleImage = 1;
// A group has no file of its own; its members name it in Image::group.
constexpr int imageGroup = 11;
// Has no file either: its address is fetched with QUNTMAG GET URL.
constexpr int linkedObject = 64;

// Compared as written, so an extension in small letters is refused.
const QStringList fileTypes{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("BMP"),
                            QStringLiteral("GIF"), QStringLiteral("TIF"), QStringLiteral("TIFF"), QStringLiteral("PDF")};

// One filed object, whether image, group or link; which fields are filled depends on objectType. A
// group and its members sit side by side in State::images and are joined by number alone.
struct Image
{
    int ien = 0;
    int dfn = demo::patient.dfn;
    int objectType = singleImage;
    QString file;  // the full image's file name in the share's folder
    QString description;
    // Seven digits, the year counted from 1700, and an optional time after a point: 3240105.103 is
    // 10:30 on January 5, 2024.
    QString imageDate;   // FileMan
    QString captureDate; // FileMan
    QString imageClass;  // "ADMIN", "NOTE", "PHOTO ID", "LAB" or a procedure
    QString classText;   // shown after the class in the viewer heading
    // Piece 2 of a line in State::categories; empty when none was given.
    QString category;
    // 0 for an image that stands alone and for a group itself; patient listings show these and
    // leave out members.
    int group = 0;
    QString document; // "8925;" and the note's number
    QString address;  // of a linked object
    QStringList longDescription;
};

// Filled by position in addDemoData. Its number must equal the key it is inserted under, since the
// note listing sends ien and the text call looks up the key.
struct ProgressNote
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    QString title;
    QString date; // FileMan date and time
    int author = 0;
    QString authorName;
    // Decides between contexts 1 and 2 of TIU DOCUMENTS BY CONTEXT; a listing by author ignores
    // it.
    bool signedNote = true;
    QStringList text;
};

struct ProcedureEntry
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    QString when; // as the user gave it, the server's external form
    // Piece 4 of a line in State::procedureTypes, such as "CARD".
    QString code;
};

// A FileMan date and time of a local one, to the minute.
QString fileManDateTime(const QDateTime &when)
{
    // The time stands behind a decimal point, so trailing zeros are dropped: 10:30 becomes ".103",
    // 09:05 stays ".0905", and midnight loses its digits and the point with them.
    QString time = when.time().toString(QStringLiteral("hhmm"));
    while (time.endsWith(QLatin1Char('0')))
        time.chop(1);
    return demo::fileManDay(when.date()) + (time.isEmpty() ? QString() : QLatin1Char('.') + time);
}

QString fileManNow()
{
    return fileManDateTime(demo::now());
}

// The server's external form of a FileMan date and time: "Jan 05, 2024@10:30:00", in English
// whatever the machine's language.
QString externalDateTime(const QString &fileMan)
{
    // 3240105 splits into 324 + 1700 = 2024, month 1 and day 5.
    const int day = fileMan.section(QLatin1Char('.'), 0, 0).toInt();
    const QDate date(day / 10000 + 1700, day / 100 % 100, day % 100);
    QString out = QLocale::c().toString(date, QStringLiteral("MMM dd, yyyy"));
    // Puts the dropped zeros back: ".103" is padded to "103000" and shown as 10:30:00. A date
    // without a point gets no time.
    const QString time = (fileMan.section(QLatin1Char('.'), 1) + QStringLiteral("000000")).left(6);
    if (fileMan.contains(QLatin1Char('.')))
        out += QLatin1Char('@') + time.left(2) + QLatin1Char(':') + time.mid(2, 2) + QLatin1Char(':') + time.mid(4, 2);
    return out;
}

// A date the capture window sends ("Jan 05,2024", "Jan 5,2024@10:30", a FileMan date, or
// one the server reads as typed); empty when the server cannot read it.
QString readFileManDate(const QString &text)
{
    QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    // A value already in FileMan form is passed on as it stands, with a time of up to six digits.
    static const QRegularExpression fileMan(QStringLiteral("^\\d{7}(\\.\\d{1,6})?$"));
    if (fileMan.match(value).hasMatch())
        return value;
    // The server reads "Jan 05,2024" as it reads "JAN 05, 2024".
    value.replace(QLatin1Char(','), QStringLiteral(", "));
    // The answer "-1" marks a text that could not be read and becomes the empty text callers test
    // for.
    const QString parsed = parseServerDate(value, QStringLiteral("TS"), demo::now());
    return parsed == QLatin1String("-1") ? QString() : parsed;
}

// For event names: the class "PHOTO ID" gives "QUNTMAG.CHANGED.PHOTOID".
QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// A demo picture: a soft gradient with a few shapes, so that rotating and zooming show.
QImage picture(int width, int height, QColor from, QColor to, int seed)
{
    // Size, colours and seed alone decide the picture, with no random source, so repeated runs
    // draw the same one.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    p.fillRect(image.rect(), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // The remainders keep the centres inside the picture and the radius between height / 12
        // and height / 12 + 96. Seed 1 at 1240 by 1754 puts the first circle at (71, 43) with
        // radius 183.
        const int r = (seed * 37 + i * 53) % 97 + height / 12;
        const int x = (seed * 71 + i * width / 5) % width;
        const int y = (seed * 43 + i * height / 7) % height;
        p.setBrush(QColor::fromHsv((seed * 40 + i * 50) % 360, 90, 240, 170));
        p.drawEllipse(QPoint(x, y), r, r);
    }
    // An arrow pointing up: which way the picture is turned.
    p.setBrush(QColor(30, 30, 30, 200));
    // At 1240 by 1754 the tip is (620, 219), the head's base runs from 496 to 744 at height 584,
    // and the shaft hangs below it, 62 wide.
    const QPoint tip(width / 2, height / 8);
    p.drawPolygon(QPolygon({tip, QPoint(width / 2 - width / 10, height / 3), QPoint(width / 2 + width / 10, height / 3)}));
    p.drawRect(width / 2 - width / 40, height / 3, width / 20, height / 3);
    // Painting has to end before the image is handed out.
    p.end();
    return image;
}

// Writes through a buffer over bytes, which must be open before save. The 85 is the quality passed
// for either format.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// A two-page document drawn with the PDF operators alone (no fonts), its cross-reference
// table counted as it is written.
QByteArray demoPdf()
{
    const QList<QByteArray> contents{
        "0.85 0.9 0.97 rg 36 36 540 720 re f 0.2 0.35 0.6 rg 72 640 468 80 re f "
        "0.6 0.65 0.7 rg 72 560 400 14 re f 72 530 440 14 re f 72 500 380 14 re f 72 470 420 14 re f",
        "0.97 0.93 0.85 rg 36 36 540 720 re f 0.6 0.3 0.2 rg 72 640 468 80 re f "
        "0.2 0.5 0.3 rg 100 200 120 240 re f 0.3 0.4 0.7 rg 260 200 120 320 re f 0.7 0.5 0.2 rg 420 200 120 160 re f"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Notes where the object starts before appending it; the count of offsets is then its number,
    // so the order of the calls fixes the numbers other objects refer to.
    const auto object = [&](const QByteArray &body) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    // The catalog is object 1 and the page tree 2, so page 0 becomes 3 with its contents in 4, and
    // page 1 becomes 5 with contents in 6. The references in Kids rely on this.
    for (int page = 0; page < 2; ++page) {
        object("<< /Type /Page /Parent 2 0 R /Contents " + QByteArray::number(4 + 2 * page) + " 0 R >>");
        object("<< /Length " + QByteArray::number(contents[page].size()) + " >>\nstream\n" + contents[page]
               + "\nendstream");
    }
    // Taken before the table is appended: startxref must give the offset of the word xref itself.
    const qsizetype xref = pdf.size();
    // Six objects and the free entry 0 make a table of 7.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Ten digits, the generation and the line end make rows of exactly 20 bytes, the width the PDF
    // format requires.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The abstract of a file name: its extension replaced by ".ABS".
QString abstractName(const QString &file)
{
    // QUN1002.PNG becomes QUN1002.ABS. State::record and the both helper of demoFiles derive the
    // name here, so the listed address and the stored file agree.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? file : file.left(dot)) + QStringLiteral(".ABS");
}

// The entries of a "MAGGADDIMAGE" list: unquoted subscript and value, in the order sent.
QList<std::pair<QString, QString>> listEntries(const RpcParameter *parameter)
{
    // A missing parameter gives an empty list. The order matters to MAGGADDIMAGE, which gathers
    // the long description lines as they come.
    QList<std::pair<QString, QString>> out;
    if (!parameter)
        return out;
    for (const ParameterEntry &entry : parameter->entries) {
        QString subscript = entry.subscript;
        // The length test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (subscript.size() >= 2 && subscript.startsWith(QLatin1Char('"')) && subscript.endsWith(QLatin1Char('"')))
            subscript = subscript.mid(1, subscript.size() - 2);
        out.append({subscript, entry.value});
    }
    return out;
}

} // namespace

// Shared between the module and its handlers. The methods do not lock: callers hold the mutex,
// apart from addDemoData, which runs in the constructor before the state is shared.
struct DemoImagingModule::State
{
    mutable std::mutex mutex;
    // MAG DELETE is the one tested here, by MAGG IMAGE DELETE; the list as a whole is what
    // MAGGUSERKEYS answers.
    QStringList userKeys{QStringLiteral("MAG DELETE"),   QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"),
                         QStringLiteral("MAGCAP PHOTOID"), QStringLiteral("MAGCAP MED"), QStringLiteral("MAGCAP LAB")};
    QString folder; // the share's folder address, ending in "/"
    QString user;
    QString password;
    // Keyed and so iterated by image number, which decides the first child of a group and the
    // order of equal capture dates.
    QMap<int, Image> images;
    // The first image added gets 1001, the number in the first demo file name.
    int lastImage = 1000;
    QMap<int, ProgressNote> notes;
    QMap<int, ProcedureEntry> procedures;
    int lastProcedure = 700;
    // One entry for each MAGGADDIMAGE call, refused ones included, as "subscript=value" texts.
    QList<QStringList> added;
    // The numbers clients asked to delete, without the members that went with a group.
    QStringList deleted;
    QStringList viewLog;

    // Name, number and class. A capture sends the number, and the name becomes the image's class
    // text.
    const QStringList categories{QStringLiteral("Consent^1^ADMIN"), QStringLiteral("Advance Directive^2^ADMIN"),
                                 QStringLiteral("Insurance Card^3^ADMIN"), QStringLiteral("Correspondence^4^ADMIN"),
                                 QStringLiteral("Clinical Photo^5^CLIN")};
    const QStringList procedureTypes{QStringLiteral("CARDIOLOGY^^^CARD"), QStringLiteral("PULMONARY^^^PULM"),
                                     QStringLiteral("GASTROENTEROLOGY^^^GI"), QStringLiteral("DERMATOLOGY^^^DERM")};

    // Null for an unknown number. The pointer leads into the map, so it is dead once that image is
    // removed.
    Image *find(int ien)
    {
        const auto it = images.find(ien);
        return it == images.end() ? nullptr : &*it;
    }

    // Plain concatenation: setShare has made sure the folder ends in a slash. Empty when the image
    // has no file or there is no share.
    QString url(const QString &file) const { return file.isEmpty() || folder.isEmpty() ? QString() : folder + file; }

    int childCount(int group) const
    {
        int n = 0;
        for (const Image &image : images)
            n += image.group == group;
        return n;
    }

    // The member with the lowest number, whose file stands for the group; null for a group still
    // empty.
    const Image *firstChild(int group) const
    {
        for (const Image &image : images) {
            if (image.group == group)
                return &image;
        }
        return nullptr;
    }

    // Thirty pieces, index n being piece n + 1: the image number in pieces[1] is the piece 2 that
    // MAGGRPT reads when it is given a whole record. Unset pieces stay empty and hold the later
    // ones in place.
    QString record(const Image &image) const
    {
        QStringList pieces(30);
        // A group without members has nothing to show, and the test below then leaves both
        // addresses empty.
        const Image *shown = image.objectType == imageGroup ? firstChild(image.ien) : &image;
        pieces[1] = QString::number(image.ien);
        if (image.objectType != linkedObject && shown) {
            pieces[2] = url(shown->file);
            pieces[3] = url(abstractName(shown->file));
        }
        pieces[4] = image.description;
        pieces[5] = image.imageDate;
        pieces[6] = QString::number(image.objectType);
        pieces[7] = image.imageClass;
        pieces[8] = image.classText;
        if (image.objectType == imageGroup)
            pieces[14] = QString::number(childCount(image.ien));
        pieces[23] = image.captureDate;
        pieces[24] = image.document;
        pieces[25] = QStringLiteral("1");
        pieces[26] = QStringLiteral("1");
        return pieces.join(caret);
    }

    // Newest capture first, as the server lists them; none while no share holds their files.
    QStringList list(const std::function<bool(const Image &)> &wanted) const
    {
        if (folder.isEmpty())
            return {};
        // Pointers into the map, valid because the caller holds the lock while they are used.
        QList<const Image *> chosen;
        for (const Image &image : images) {
            if (wanted(image))
                chosen << &image;
        }
        // Compared as numbers. Captures are dated to the minute, so ties can occur; the stable
        // sort leaves those in ascending image number.
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const Image *a, const Image *b) { return a->captureDate.toDouble() > b->captureDate.toDouble(); });
        QStringList out;
        for (const Image *image : chosen)
            out << record(*image);
        return out;
    }

    bool holds(const QString &key) const { return userKeys.contains(key, Qt::CaseInsensitive); }

    // The number of a new image: past those of the demo data.
    int nextImage()
    {
        // After the demo data the count stands at 1008, so the first capture is 1009. The loop
        // steps over the child's 1101 and 1102: after 1100 comes 1103.
        do {
            ++lastImage;
        } while (images.contains(lastImage));
        return lastImage;
    }

    // Numbers follow the order of the calls, and demoFiles has names such as QUN1004.JPG written
    // out; an image added in the middle would shift the later ones away from their files.
    void addDemoData()
    {
        const QDateTime now = demo::now();
        const auto add = [this](Image image) {
            image.ien = ++lastImage;
            images.insert(image.ien, image);
            return image.ien;
        };
        // An image captured the day it was taken.
        const auto taken = [&now](const QString &file, const QString &description, int daysAgo, const QString &imageClass,
                                  const QString &classText) {
            // The capture date starts out equal to the image date; the scanned summary sets its
            // own, a day later.
            Image image;
            image.file = file;
            image.description = description;
            image.imageDate = fileManDateTime(now.addDays(-daysAgo));
            image.captureDate = image.imageDate;
            image.imageClass = imageClass;
            image.classText = classText;
            return image;
        };
        Image consent = taken(QStringLiteral("QUN1001.JPG"), QStringLiteral("Consent for treatment"), 30,
                              QStringLiteral("ADMIN"), QStringLiteral("Consent"));
        consent.category = QStringLiteral("1");
        add(consent);

        notes.insert(3301, {demo::patient.dfn, 3301, QStringLiteral("WOUND CARE NOTE"), fileManDateTime(now.addDays(-7)), demo::user.duz,
                            demo::user.name, true,
                            {QStringLiteral("Wound on the left forearm, 2 cm, healing well."),
                             QStringLiteral("Dressing changed; photographed for the record.")}});
        notes.insert(3302, {demo::patient.dfn, 3302, QStringLiteral("PRIMARY CARE NOTE"), fileManDateTime(now.addDays(-2)), demo::user.duz,
                            demo::user.name, true, {QStringLiteral("Routine visit. No new complaints.")}});
        // The one unsigned note, and by another author, so it comes up under context 2 or when
        // author 10 is asked for.
        notes.insert(3303, {demo::patient.dfn, 3303, QStringLiteral("NURSING NOTE"), fileManDateTime(now.addDays(-1)), 10,
                            QStringLiteral("NURSE,ALICE"), false, {QStringLiteral("Vital signs taken.")}});

        Image wound = taken(QStringLiteral("QUN1002.PNG"), QStringLiteral("Wound, left forearm"), 7, QStringLiteral("NOTE"),
                            QStringLiteral("WOUND CARE NOTE"));
        // Ties the picture to note 3301 above; QUNTMAG CHART TIU NOTE finds it by this text and
        // the note listing counts it.
        wound.document = QStringLiteral("8925;3301");
        add(wound);

        Image series = taken(QString(), QStringLiteral("Skin lesion series"), 14, QStringLiteral("DERMATOLOGY"),
                             QStringLiteral("Clinic photos"));
        series.objectType = imageGroup;
        // The group must be added first, as its members need its number.
        const int group = add(series);
        for (int i = 0; i < 2; ++i) {
            Image part = series;
            part.objectType = singleImage;
            part.group = group;
            // Foresees the number add is about to give: with the group at 1003 the parts are
            // QUN1004.JPG and QUN1005.JPG.
            part.file = QStringLiteral("QUN%1.JPG").arg(lastImage + 1);
            part.description = QStringLiteral("Skin lesion, view %1").arg(i + 1);
            add(part);
        }

        Image summary = taken(QStringLiteral("QUN%1.PDF").arg(lastImage + 1), QStringLiteral("Discharge summary (scanned)"), 60,
                              QStringLiteral("ADMIN"), QStringLiteral("Correspondence"));
        summary.captureDate = fileManDateTime(now.addDays(-59));
        summary.category = QStringLiteral("4");
        add(summary);

        Image photo = taken(QStringLiteral("QUN%1.JPG").arg(lastImage + 1), QStringLiteral("Patient photo ID"), 90,
                            QStringLiteral("PHOTO ID"), QString());
        // Photos show their date as class text, cut before the time: "Jan 05, 2024".
        photo.classText = externalDateTime(photo.imageDate).section(QLatin1Char('@'), 0, 0);
        add(photo);

        Image study = taken(QString(), QStringLiteral("Chest X-ray study (PACS)"), 20, QStringLiteral("RADIOLOGY"),
                            QStringLiteral("Chest 2 views"));
        study.objectType = linkedObject;
        study.address = QStringLiteral("https://pacs.demo.zovanti.test/viewer?study=1.2.840.9999.42");
        add(study);

        const int procedure = ++lastProcedure;
        procedures.insert(procedure, {demo::patient.dfn, procedure, externalDateTime(fileManDateTime(now.addDays(-10))),
                                      QStringLiteral("CARD")});

        // The child's, numbered apart: his photo and a photo of a rash with today's note.
        const int kept = std::exchange(lastImage, 1100);
        Image childPhoto = taken(QStringLiteral("QUN1101.JPG"), QStringLiteral("Patient photo ID"), 30, QStringLiteral("PHOTO ID"),
                                 QString());
        childPhoto.dfn = demo::child.dfn;
        childPhoto.classText = externalDateTime(childPhoto.imageDate).section(QLatin1Char('@'), 0, 0);
        add(childPhoto);
        notes.insert(3311, {demo::child.dfn, 3311, QStringLiteral("WELL CHILD NOTE"), fileManDateTime(now.addSecs(-3600)),
                            demo::user.duz, demo::user.name, true,
                            {QStringLiteral("Cold for three days; a rash on the left cheek."), QStringLiteral("Photographed.")}});
        Image rash = taken(QStringLiteral("QUN1102.JPG"), QStringLiteral("Rash, left cheek"), 0, QStringLiteral("NOTE"),
                           QStringLiteral("WELL CHILD NOTE"));
        rash.dfn = demo::child.dfn;
        rash.document = QStringLiteral("8925;3311");
        add(rash);
        // Back to 1008, so that captures continue after the first patient's images and not after
        // the child's.
        lastImage = kept;
    }

    QString procedureLine(const ProcedureEntry &procedure) const
    {
        QString name;
        // An unknown code leaves the name empty. The record number in piece 4 is what
        // MAGGPROCIMAGE reads from this line.
        for (const QString &type : procedureTypes) {
            if (demo::piece(type, 4) == procedure.code)
                name = demo::piece(type, 1);
        }
        return QStringList{procedure.when, procedure.code, QString::number(procedure.dfn), QString::number(procedure.ien), name}
            .join(caret);
    }
};

DemoImagingModule::DemoImagingModule()
    : m_state(std::make_shared<State>())
{
    m_state->addDemoData();
}

void DemoImagingModule::setShare(const QString &folderUrl, const QString &user, const QString &password)
{
    std::lock_guard lock(m_state->mutex);
    // url() joins folder and file without a separator, so a missing slash is added. An empty
    // folder stays empty, which means no share.
    m_state->folder = folderUrl.endsWith(QLatin1Char('/')) || folderUrl.isEmpty() ? folderUrl : folderUrl + QLatin1Char('/');
    m_state->user = user;
    m_state->password = password;
}

void DemoImagingModule::useShare(LoopbackShare &share)
{
    // The files are in place before setShare makes the listings name them.
    for (const auto &[name, bytes] : demoFiles())
        share.putFile(QStringLiteral("/share/images/") + name, bytes);
    setShare(share.url(QStringLiteral("/share/images/")), LoopbackShare::user(), share.sharePassword());
}

// A full image and its abstract for each demo image that has a file; group 1003 and linked object
// 1008 have none. Names must match those addDemoData sets.
QList<std::pair<QString, QByteArray>> DemoImagingModule::demoFiles()
{
    // The abstract fits into 120 by 120 with its proportions kept, so 1240 by 1754 shrinks to
    // about 85 by 120. It is a JPG whatever the full image is.
    const auto both = [](const QString &file, const QImage &image, const char *format) {
        return QList<std::pair<QString, QByteArray>>{
            {file, encoded(image, format)},
            {abstractName(file), encoded(image.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), "JPG")}};
    };
    QList<std::pair<QString, QByteArray>> files;
    files += both(QStringLiteral("QUN1001.JPG"), picture(1240, 1754, QColor(245, 245, 235), QColor(200, 210, 225), 1), "JPG");
    files += both(QStringLiteral("QUN1002.PNG"), picture(800, 600, QColor(230, 180, 160), QColor(150, 90, 80), 2), "PNG");
    files += both(QStringLiteral("QUN1004.JPG"), picture(1024, 768, QColor(220, 190, 170), QColor(120, 80, 70), 3), "JPG");
    files += both(QStringLiteral("QUN1005.JPG"), picture(768, 1024, QColor(210, 180, 160), QColor(110, 70, 60), 4), "JPG");
    // A PDF cannot go through both(), which takes a picture, so its abstract is drawn on its own.
    files.append({QStringLiteral("QUN1006.PDF"), demoPdf()});
    files.append({QStringLiteral("QUN1006.ABS"),
                  encoded(picture(90, 120, QColor(215, 230, 245), QColor(60, 90, 150), 5), "JPG")});
    files += both(QStringLiteral("QUN1007.JPG"), picture(480, 600, QColor(200, 200, 220), QColor(90, 90, 120), 6), "JPG");
    files += both(QStringLiteral("QUN1101.JPG"), picture(480, 600, QColor(225, 235, 210), QColor(120, 150, 90), 7), "JPG");
    files += both(QStringLiteral("QUN1102.JPG"), picture(800, 600, QColor(240, 200, 190), QColor(170, 100, 90), 8), "JPG");
    return files;
}

void DemoImagingModule::setUserKeys(const QStringList &keys)
{
    std::lock_guard lock(m_state->mutex);
    m_state->userKeys = keys;
}

// The records of QUNTMAG PAT IMAGES without the count line; empty as well while no share is set.
QStringList DemoImagingModule::patientImages(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->list([dfn](const Image &image) { return image.dfn == dfn && image.group == 0; });
}

QList<QStringList> DemoImagingModule::addedImages() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->added;
}

QStringList DemoImagingModule::deletedImages() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->deleted;
}

QStringList DemoImagingModule::viewLog() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->viewLog;
}

void DemoImagingModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    // Runs each handler under the state's mutex until its reply is built. The mutex is not
    // recursive, so a handler must not call the module's public methods that lock it.
    const auto handle = [&server, s](const char *rpc, std::function<RpcReply(State &, const RpcContext &)> f) {
        server.setHandler(QString::fromLatin1(rpc), [s, f](const RpcContext &call) {
            std::lock_guard lock(s->mutex);
            return f(*s, call);
        });
    };
    // A call shaped as no client sends it: the server's error, not a refusal.
    const auto malformed = [](const QString &what) { return RpcReply::error(1, what); };
    // A refusal is an ordinary reply whose first piece is 0, followed by the reason.
    const auto refused = [](const QString &why) { return RpcReply::text(QStringLiteral("0^") + why); };
    // Posted after the change while the lock is held, so nothing run by postEvent on this thread
    // may call back into the module.
    const auto changed = [](const RpcContext &call, const Image &image) {
        call.server.postEvent(QStringLiteral("QUNTMAG.CHANGED.") + withoutSpaces(image.imageClass), QString());
    };
    // A demo patient's DFN as the windows send it; 0 for any other text.
    const auto patientOf = [](const QString &text) {
        // The text must match the number exactly, so "05" does not pass for 5.
        const demo::Patient *p = demo::patientOf(demo::ienOf(text));
        return p && text == QString::number(p->dfn) ? p->dfn : 0;
    };
    const QString duz = QString::number(demo::user.duz);

    handle("MAGGUSERKEYS", [](State &st, const RpcContext &) { return demo::lines(st.userKeys); });
    handle("QUNTMAG SHARE", [malformed](State &st, const RpcContext &call) {
        if (call.request.paramText(1) != QLatin1String("ALL"))
            return malformed(QStringLiteral("Ask for ALL network locations."));
        if (st.folder.isEmpty())
            return demo::lines({});
        // Number, name, address, type, the share's user and its password as the server keeps it.
        return demo::lines({QStringList{QStringLiteral("1"), QStringLiteral("DEMO SHARE"), st.folder, QStringLiteral("WEBDAV"),
                                        st.user, encipheredPiece(st.password)}
                                .join(caret)});
    });
    handle("MAGGDESCCAT", [](State &st, const RpcContext &) {
        // The first line is a count, here "5^Categories"; the image listings begin the same way.
        return demo::lines(QStringList{QString::number(st.categories.size()) + QStringLiteral("^Categories")} + st.categories);
    });
    handle("QUNTMAG PAT IMAGES", [patientOf, malformed](State &st, const RpcContext &call) {
        const int dfn = patientOf(call.request.paramText(1).trimmed());
        if (!dfn)
            return malformed(QStringLiteral("Unknown patient."));
        // Members of a group are left out; its own record stands for them and QUNTMAG GROUP IMAGES
        // lists them.
        const QStringList records = st.list([dfn](const Image &image) { return image.dfn == dfn && image.group == 0; });
        return demo::lines(QStringList{QString::number(records.size()) + QStringLiteral("^Images")} + records);
    });
    handle("QUNTMAG GROUP IMAGES", [malformed](State &st, const RpcContext &call) {
        const Image *group = st.find(demo::ienOf(call.request.paramText(1)));
        if (!group || group->objectType != imageGroup)
            return malformed(QStringLiteral("The image group was not found."));
        const int ien = group->ien;
        const QStringList records = st.list([ien](const Image &image) { return image.group == ien; });
        return demo::lines(QStringList{QString::number(records.size()) + QStringLiteral("^Images")} + records);
    });
    handle("QUNTMAG PAT PHOTOS", [patientOf, malformed](State &st, const RpcContext &call) {
        const int dfn = patientOf(call.request.paramText(1).trimmed());
        if (!dfn)
            return malformed(QStringLiteral("Unknown patient."));
        // The patient's photo is the one filed last: while an update has filed the new photo
        // and not yet deleted the old one (or could not), the new one is shown.
        const Image *newest = nullptr;
        for (const Image &image : std::as_const(st.images)) {
            if (image.dfn != dfn || image.imageClass != QLatin1String("PHOTO ID"))
                continue;
            // Capture dates go to the minute, so a photo replaced within one minute ties with the
            // old one and the higher number decides.
            if (!newest || image.captureDate.toDouble() > newest->captureDate.toDouble()
                || (image.captureDate.toDouble() == newest->captureDate.toDouble() && image.ien > newest->ien))
                newest = &image;
        }
        // Without a share the record would carry no file address, so the photo counts as missing.
        if (!newest || st.folder.isEmpty())
            return demo::lines({QStringLiteral("0^No photo on file")});
        return demo::lines({QStringLiteral("1^Photo"), st.record(*newest)});
    });
    handle("QUNTMAG GET URL", [malformed](State &st, const RpcContext &call) {
        const Image *image = st.find(demo::ienOf(call.request.paramText(1)));
        if (!image)
            return malformed(QStringLiteral("The image was not found."));
        return RpcReply::text(image->address);
    });
    handle("MAG3 LOGACTION", [patientOf, malformed](State &st, const RpcContext &call) {
        const QString argument = call.request.paramText(1);
        const Image *image = st.find(demo::ienOf(demo::piece(argument, 3)));
        // The image must belong to the patient named, not merely exist. A call that fails here
        // leaves no line in the log.
        if (demo::piece(argument, 1) != QLatin1String("IMG") || !patientOf(demo::piece(argument, 2)) || !image
            || image->dfn != patientOf(demo::piece(argument, 2)))
            return malformed(QStringLiteral("Log IMG^patient^image of a known image."));
        st.viewLog << argument;
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("MAGG IMAGE DELETE", [refused, changed](State &st, const RpcContext &call) {
        Image *image = st.find(demo::ienOf(call.request.paramText(1)));
        if (!image)
            return refused(QStringLiteral("Image ") + call.request.paramText(1) + QStringLiteral(" does not exist."));
        if (!st.holds(QStringLiteral("MAG DELETE")))
            return refused(QStringLiteral("You do not hold the key to delete images."));
        // A copy, because the removals below free the entry image points to and its number, group
        // and class are still needed.
        const Image gone = *image;
        // Members are gathered first, so the map is not changed while it is walked. For a single
        // image the list is empty.
        QList<int> members;
        for (const Image &other : std::as_const(st.images)) {
            if (other.group == gone.ien)
                members << other.ien;
        }
        for (int member : members)
            st.images.remove(member);
        st.images.remove(gone.ien);
        // A group whose last image went is gone too.
        if (gone.group && st.childCount(gone.group) == 0)
            st.images.remove(gone.group);
        st.deleted << QString::number(gone.ien);
        changed(call, gone);
        return RpcReply::text(QStringLiteral("1^Image deleted"));
    });
    handle("MAGGADDIMAGE", [patientOf, duz, malformed, refused, changed](State &st, const RpcContext &call) {
        const QList<std::pair<QString, QString>> entries = listEntries(call.request.param(1));
        QStringList logged;
        QHash<QString, QString> values;
        QStringList longDescription;
        for (const auto &[subscript, value] : entries) {
            logged << subscript + QLatin1Char('=') + value;
            // More than one subscript may begin with LONGDES, so their texts are gathered in the
            // order sent and not by key; the first piece is dropped.
            if (subscript.startsWith(QLatin1String("LONGDES")))
                longDescription << value.section(caret, 1);
            else
                values.insert(subscript, value);
        }
        st.added << logged;
        if (!call.request.param(1) || call.request.param(1)->literal() != QLatin1String(".X"))
            return malformed(QStringLiteral("The image list begins with its root \".X\"."));
        // An entry reads number^value: "5^12" under magDFN yields "12". A missing entry and one
        // with another number both give no value, which callers can tell from an empty value.
        const auto field = [&values](const char *subscript, const char *number) -> std::optional<QString> {
            const QString value = values.value(QString::fromLatin1(subscript));
            if (value.section(caret, 0, 0) != QLatin1String(number))
                return std::nullopt;
            return value.section(caret, 1);
        };
        const int dfn = patientOf(field("magDFN", "5").value_or(QString()));
        if (!dfn)
            return refused(QStringLiteral("Invalid patient: ") + values.value(QStringLiteral("magDFN")));
        // A missing entry is refused as well, since an empty optional differs from the user's
        // number.
        if (field("DUZ", "8") != duz)
            return refused(QStringLiteral("Invalid user: ") + values.value(QStringLiteral("DUZ")));
        if (field("DATETIME", "7") != QLatin1String("NOW"))
            return malformed(QStringLiteral("The capture time is NOW."));
        const std::optional<QString> proc = field("PROC", "6");
        const std::optional<QString> desc = field("DESC", "10");
        const std::optional<QString> objectType = field("OBJTYPE", "3");
        if (!proc || proc->isEmpty() || !desc || !objectType)
            return malformed(QStringLiteral("The image list needs PROC, DESC and OBJTYPE."));
        // The length is taken before trimming, and 60 passes; the trimmed text is stored.
        if (desc->trimmed().isEmpty() || desc->size() > 60)
            return refused(QStringLiteral("The short description must be 1 to 60 characters."));
        const std::optional<QString> when = field("DATETIMEPROC", "15");
        if (!when)
            return malformed(QStringLiteral("The image list needs DATETIMEPROC."));
        // A blank date means now, while a missing entry was an error above.
        const QString imageDate = when->trimmed().isEmpty() ? fileManNow() : readFileManDate(*when);
        if (imageDate.isEmpty())
            return refused(QStringLiteral("Invalid procedure date: ") + *when);

        Image image;
        image.dfn = dfn;
        image.description = desc->trimmed();
        image.imageDate = imageDate;
        image.captureDate = fileManNow();
        image.imageClass = *proc;
        image.longDescription = longDescription;
        // Optional. "100^3" finds "Insurance Card^3^ADMIN" and sets the class text to Insurance
        // Card.
        if (const std::optional<QString> category = field("DESCCAT", "100")) {
            bool known = false;
            for (const QString &line : st.categories) {
                if (demo::piece(line, 2) == *category) {
                    known = true;
                    image.classText = demo::piece(line, 1);
                }
            }
            if (!known)
                return refused(QStringLiteral("Invalid category: ") + *category);
            image.category = *category;
        }
        // Comes after the category, so a photo's date replaces a category name.
        if (image.imageClass == QLatin1String("PHOTO ID"))
            image.classText = externalDateTime(imageDate).section(QLatin1Char('@'), 0, 0);

        QString reply;
        // A group is filed first and answers such as "1009^^", with folder and file empty as there
        // is nothing to upload. Its number comes back in the GROUP entry of its members.
        if (*objectType == QLatin1String("11")) {
            if (field("CHILDOFGROUP", "2005.04") != QLatin1String("0"))
                return malformed(QStringLiteral("A group is filed as CHILDOFGROUP 2005.04^0."));
            image.objectType = imageGroup;
            image.ien = st.nextImage();
            reply = QString::number(image.ien) + QStringLiteral("^^");
        } else if (*objectType == QLatin1String("1")) {
            const std::optional<QString> ext = field("FileExt", "EXT");
            if (!ext || !fileTypes.contains(*ext))
                return refused(QStringLiteral("Unsupported file type: ") + ext.value_or(QString()));
            if (field("NETLOCABS", "ABS") != QLatin1String("STUFFONLY"))
                return malformed(QStringLiteral("A single image is filed with NETLOCABS ABS^STUFFONLY."));
            if (values.contains(QStringLiteral("GROUP"))) {
                // The group must be of the same patient, or one patient's group would lead to
                // another's image.
                const Image *group = st.find(demo::ienOf(field("GROUP", "14").value_or(QString())));
                if (!group || group->objectType != imageGroup || group->dfn != dfn)
                    return refused(QStringLiteral("Invalid image group: ") + values.value(QStringLiteral("GROUP")));
                image.group = group->ien;
            }
            // Tested before a number is taken, so this refusal leaves no gap.
            if (st.folder.isEmpty())
                return refused(QStringLiteral("No image share is available."));
            image.ien = st.nextImage();
            // The client learns the name from the reply: "1009^folder^QUN1009.JPG" for number 1009
            // and extension JPG.
            image.file = QStringLiteral("QUN%1.%2").arg(image.ien).arg(*ext);
            reply = QString::number(image.ien) + caret + st.folder + caret + image.file;
        } else {
            return malformed(QStringLiteral("Unknown object type: ") + *objectType);
        }
        // The one place a capture is filed, reached after the checks have passed; a refusal leaves
        // just its log entry.
        st.images.insert(image.ien, image);
        changed(call, image);
        return RpcReply::text(reply);
    });
    handle("MAG4 POST PROCESSING", [malformed](State &st, const RpcContext &call) {
        if (!st.find(demo::ienOf(call.request.paramText(1))))
            return malformed(QStringLiteral("The image was not found."));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("QUNTMAG CHART TIU NOTE", [](State &st, const RpcContext &call) {
        // Built in the form MAG3 TIU IMAGE stores. The note itself is not looked up, so a note
        // without images and an unknown one both answer "0^Images".
        const QString document = QStringLiteral("8925;") + QString::number(demo::ienOf(call.request.paramText(1)));
        const QStringList records = st.list([&document](const Image &image) { return image.document == document; });
        return demo::lines(QStringList{QString::number(records.size()) + QStringLiteral("^Images")} + records);
    });
    handle("MAGGRPT", [](State &st, const RpcContext &call) {
        // The argument is an image record or its number.
        const QString argument = call.request.paramText(1);
        // A record has carets and holds the number in piece 2, as State::record writes it; a text
        // without them is the number itself.
        const Image *image = st.find(demo::ienOf(argument.contains(caret) ? demo::piece(argument, 2) : argument));
        if (!image)
            return demo::lines({QStringLiteral("No report: the image was not found.")});
        QStringList lines{QStringLiteral("Image: ") + image->description,
                          QStringLiteral("Class: ") + image->imageClass + QStringLiteral("  ") + image->classText,
                          QStringLiteral("Image date: ") + externalDateTime(image->imageDate),
                          QStringLiteral("Captured: ") + externalDateTime(image->captureDate)};
        lines += image->longDescription;
        return demo::lines(lines);
    });

    // The specialty filings: the image must exist, and so must what it is filed with.
    handle("MAGGPROCIMAGE", [refused](State &st, const RpcContext &call) {
        const QList<std::pair<QString, QString>> entries = listEntries(call.request.param(2));
        const ProcedureEntry *procedure = nullptr;
        // The procedure line, or its record number alone.
        const QString specialty = call.request.paramText(1);
        // A line from MAGGPATPROC has the number in piece 4.
        const auto it = st.procedures.constFind(demo::ienOf(specialty.contains(caret) ? demo::piece(specialty, 4) : specialty));
        if (it != st.procedures.cend())
            procedure = &*it;
        if (!procedure)
            return refused(QStringLiteral("The procedure entry was not found."));
        int filed = 0;
        for (const auto &[subscript, value] : entries) {
            // An entry without subscript names no image and is passed over; another that is
            // unknown or not "1" refuses the whole call.
            if (subscript.isEmpty())
                continue;
            Image *image = st.find(demo::ienOf(subscript));
            if (!image || value != QLatin1String("1"))
                return refused(QStringLiteral("Image ") + subscript + QStringLiteral(" was not found."));
            ++filed;
        }
        return filed ? RpcReply::text(QStringLiteral("1^Filed")) : refused(QStringLiteral("No image to file."));
    });
    handle("MAG3 TIU IMAGE", [refused](State &st, const RpcContext &call) {
        Image *image = st.find(demo::ienOf(call.request.paramText(1)));
        const int note = demo::ienOf(call.request.paramText(2));
        // The note must be of the image's own patient, so a picture cannot be tied to another
        // person's note.
        if (!image || !st.notes.contains(note) || st.notes.value(note).dfn != image->dfn)
            return refused(QStringLiteral("The image or the note was not found."));
        // From here on the note listing counts the image and QUNTMAG CHART TIU NOTE returns it; an
        // earlier link is replaced.
        image->document = QStringLiteral("8925;") + QString::number(note);
        image->classText = st.notes.value(note).title;
        return RpcReply::text(QStringLiteral("1^Filed"));
    });
    handle("MAGGLAB FILE", [refused](State &st, const RpcContext &call) {
        if (!st.find(demo::ienOf(call.request.paramText(1))) || !call.request.paramText(2).startsWith(QLatin1String("^^")))
            return refused(QStringLiteral("The image or the specimen was not found."));
        return RpcReply::text(QStringLiteral("1^Filed"));
    });
    handle("MAGGLAB MICRO", [](State &, const RpcContext &) {
        return demo::lines({QStringLiteral("10X^10"), QStringLiteral("40X^40"), QStringLiteral("100X OIL^100")});
    });
    handle("MAGGLAB STAIN", [](State &, const RpcContext &) {
        return demo::lines({QStringLiteral("H&E^1"), QStringLiteral("GRAM^2"), QStringLiteral("PAS^3"), QStringLiteral("TRICHROME^4")});
    });
    handle("MAGGLISTPROC", [malformed](State &st, const RpcContext &call) {
        if (call.request.paramText(1) != QLatin1String("x"))
            return malformed(QStringLiteral("The procedure types are listed for \"x\"."));
        return demo::lines(st.procedureTypes);
    });
    handle("MAGGPATPROC", [patientOf, malformed](State &st, const RpcContext &call) {
        const QString argument = call.request.paramText(1);
        // The argument is code^DFN, for example "CARD^5".
        const int dfn = patientOf(demo::piece(argument, 2));
        if (!dfn)
            return malformed(QStringLiteral("Unknown patient."));
        QStringList lines;
        for (const ProcedureEntry &procedure : std::as_const(st.procedures)) {
            if (procedure.dfn == dfn && procedure.code == demo::piece(argument, 1))
                lines << st.procedureLine(procedure);
        }
        return demo::lines(QStringList{QString::number(lines.size()) + QStringLiteral("^Procedures")} + lines);
    });
    handle("MAGG MED NEW", [patientOf, refused](State &st, const RpcContext &call) {
        const QString argument = call.request.paramText(1);
        const int dfn = patientOf(demo::piece(argument, 3));
        // The argument is date^code^DFN^, with the last caret required.
        if (!argument.endsWith(caret) || !dfn)
            return refused(QStringLiteral("Unknown patient."));
        const QString when = readFileManDate(demo::piece(argument, 1));
        if (when.isEmpty())
            return refused(QStringLiteral("Invalid date/time: ") + demo::piece(argument, 1));
        bool known = false;
        for (const QString &type : st.procedureTypes)
            known = known || demo::piece(type, 4) == demo::piece(argument, 2);
        if (!known)
            return refused(QStringLiteral("Unknown procedure type: ") + demo::piece(argument, 2));
        const int ien = ++st.lastProcedure;
        // Stored in the external form, which is also how procedureLine sends it back.
        st.procedures.insert(ien, {dfn, ien, externalDateTime(when), demo::piece(argument, 2)});
        return RpcReply::text(QString::number(ien) + QStringLiteral("^Procedure entry created"));
    });
    handle("MAGG DTTM", [](State &, const RpcContext &call) {
        const QString when = readFileManDate(call.request.paramText(1));
        if (when.isEmpty())
            return RpcReply::text(QStringLiteral("0^Invalid date/time: ") + call.request.paramText(1));
        // 3240105.103 is answered as "1^Jan 05, 2024@10:30:00".
        return RpcReply::text(QStringLiteral("1^") + externalDateTime(when));
    });
    handle("TIU DOCUMENTS BY CONTEXT", [patientOf, malformed](State &st, const RpcContext &call) {
        const int dfn = patientOf(call.request.paramText(3));
        if (call.request.paramText(1) != QLatin1String("3") || !dfn)
            return malformed(QStringLiteral("Progress notes (class 3) of a known patient."));
        const int context = call.request.paramText(2).toInt();
        const int author = call.request.paramText(6).toInt();
        // 0 or a text that is no number means no limit.
        const int limit = call.request.paramText(7).toInt();
        QList<const ProgressNote *> chosen;
        for (const ProgressNote &note : std::as_const(st.notes)) {
            // Context 1 asks for signed notes, 2 for unsigned, 4 for those of one author, signed
            // or not; 3 and other numbers list none.
            const bool wanted = note.dfn != dfn ? false
                                : context == 1  ? note.signedNote
                                : context == 2 ? !note.signedNote
                                : context == 3 ? false
                                : context == 4 ? note.author == author
                                               : false;
            if (wanted)
                chosen << &note;
        }
        // Newest first, so the limit below keeps the latest notes.
        std::sort(chosen.begin(), chosen.end(), [](const ProgressNote *a, const ProgressNote *b) { return a->date.toDouble() > b->date.toDouble(); });
        QStringList lines;
        for (const ProgressNote *note : std::as_const(chosen)) {
            if (limit > 0 && lines.size() >= limit)
                break;
            // The number of images tied to the note, sent in piece 11.
            int count = 0;
            for (const Image &image : std::as_const(st.images))
                count += image.document == QStringLiteral("8925;") + QString::number(note->ien);
            QStringList pieces(11);
            pieces[0] = QString::number(note->ien);
            pieces[1] = note->title;
            pieces[2] = note->date;
            pieces[4] = QString::number(note->author) + QLatin1Char(';') + note->authorName;
            pieces[10] = QString::number(count);
            lines << pieces.join(caret);
        }
        return demo::lines(lines);
    });
    handle("TIU GET RECORD TEXT", [](State &st, const RpcContext &call) {
        const auto it = st.notes.constFind(demo::ienOf(call.request.paramText(1)));
        if (it == st.notes.cend())
            return demo::lines({QStringLiteral("The note was not found.")});
        return demo::lines(it->text);
    });
    handle("MAG3 LOOKUP ANY", [malformed](State &, const RpcContext &call) {
        // File ^ 50 ^ text: the demo answers the person file.
        const QString argument = call.request.paramText(1);
        if (demo::piece(argument, 2) != QLatin1String("50"))
            return malformed(QStringLiteral("Look up file^50^text."));
        if (demo::piece(argument, 1) != QLatin1String("200"))
            return demo::lines({QStringLiteral("0^Only the person file can be searched.")});
        // From piece 3 to the end, so further carets stay in the search text.
        const QString wanted = argument.section(caret, 2);
        QStringList matches;
        for (const auto &[name, ien] : {std::pair{demo::user.name, demo::user.duz}, std::pair{QStringLiteral("NURSE,ALICE"), 10},
                                        std::pair{QStringLiteral("DOCTOR,DAVID"), 11}}) {
            // Matches the start of the name with case counted; an empty text lists the three
            // people.
            if (name.startsWith(wanted))
                matches << name + caret + QString::number(ien);
        }
        if (matches.isEmpty())
            return demo::lines({QStringLiteral("0^No entries match ") + wanted});
        return demo::lines(QStringList{QString::number(matches.size()) + QStringLiteral("^Matches")} + matches);
    });
}

} // namespace zv::testkit
