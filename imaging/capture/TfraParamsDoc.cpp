/*
 * Ties captured images to one progress note, held as a caret-delimited line in m_noteData that
 * comes from Initialize or from the selection dialog. When an image is added or another note is
 * chosen, applyNote copies the line, and the fields cut from it, into the items. Filing then works
 * from the item's own copy: ImportImage files the image, FileSpecialtyPointers links the record to
 * the note, and SpecialtyLinkOnFile reads the note's image list back to tell whether that link
 * exists.
 */
#include "imaging/capture/TfraParamsDoc.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/session/SentFields.h"
#include "imaging/capture/CaptureDates.h"
#include "imaging/forms/TfrmSelectNote.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace zvImaging70 {

using zv::Piece;

TfraParamsDoc::TfraParamsDoc(QWidget *parent)
    : TfraParamsBase(parent)
{
    setObjectName(QStringLiteral("fraParamsDoc"));
    lblDate = new QLabel(QStringLiteral("Date/Time:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edtDate = new QLineEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    lblDate->setBuddy(edtDate);
    edtDate->setReadOnly(true);
    actSelect = new QAction(QStringLiteral("Select..."), this);
    actSelect->setObjectName(QStringLiteral("actSelect"));
    btnSelect = new QPushButton(actSelect->text(), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    Fields()->insertRow(0, lblDate, edtDate);
    Fields()->addRow(QString(), btnSelect);
    lblStudyImages->setText(QStringLiteral("Image"));
    lvThumbs->setAccessibleName(lblStudyImages->text());
    connect(btnSelect, &QPushButton::clicked, this, zv::ui::guarded([this](bool) {
        // The scope lives until the lambda returns, so it spans both the open dialog and the
        // rewriting of the items.
        const CaptureCommands::Scope busy(Commands());
        SelectParams();
    }));
}

QString TfraParamsDoc::DefaultDescription(int) const
{
    // Piece counts from 1: "57^CARDIOLOGY NOTE^..." gives "CARDIOLOGY NOTE". A line without a
    // title falls back to the fixed text.
    const QString title = Piece(m_noteData, u'^', 2);
    return title.isEmpty() ? QStringLiteral("New Image") : title.left(MaxDescription);
}

void TfraParamsDoc::Initialize(const QString &Context)
{
    TfraParamsBase::Initialize(Context);
    // Set before the fields are shown, because ShowItem falls back to this line when there is no
    // item.
    m_noteData = Context;
    ShowFields(nullptr);
    btnSelect->setVisible(Context.isEmpty());
}

void TfraParamsDoc::applyNote(TNoteImageItem &Item) const
{
    Item.NoteData = m_noteData;
    Item.Description = Piece(m_noteData, u'^', 2).left(MaxDescription);
    Item.DateText = CaptureDateText(Piece(m_noteData, u'^', 3));
    Item.ProcedureName = QStringLiteral("NOTE");
}

bool TfraParamsDoc::SelectParams()
{
    QString line;
    // Cancel returns before anything is touched, so the earlier note and the items keep their
    // values.
    if (!TfrmSelectNote::Execute(line))
        return false;
    m_noteData = line;
    // Images already on the page move to the new note too; otherwise they would still be filed
    // with the former one.
    for (int i = 0; i < ItemCount(); ++i)
        applyNote(*static_cast<TNoteImageItem *>(Item(i)));
    ResyncItems();
    ShowFields(GetCurrentItem());
    return true;
}

bool TfraParamsDoc::DoImageAdded(TImageItem &Item)
{
    if (m_noteData.isEmpty()) {
        if (!SelectParams())
            return false;
        // Behind the dialog the image may have gone.
        if (!Holds(&Item))
            return false;
    }
    applyNote(static_cast<TNoteImageItem &>(Item));
    ResyncItems();
    return true;
}

std::unique_ptr<TImageItem> TfraParamsDoc::ImageItemClass(const QString &Description, const QString &FileName,
                                                          QIODevice &Stream) const
{
    // applyNote and the filing methods cast items to TNoteImageItem without a check, which holds
    // only while this override creates that type.
    return std::make_unique<TNoteImageItem>(Description, FileName, Stream);
}

bool TfraParamsDoc::ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                                QString &FileName, QString &ErrorText)
{
    QString reply;
    // The note is not part of this call: FileSpecialtyPointers makes the link, and needs the
    // ImageIEN obtained here.
    const bool ok = ImportNoteImage(Group, ExtensionOf(Item), Item.DateText, Item.Description, Item.LongDescription,
                                    reply, SavePatient());
    return ImportNamed(Item, ok, reply, ImageIEN, Path, FileName, ErrorText);
}

void TfraParamsDoc::FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item)
{
    FileTIUPointers(ImageIEN, static_cast<TNoteImageItem &>(Item).NoteData, Item.Description);
}

zv::ReadBack TfraParamsDoc::SpecialtyLinkOnFile(const QString &ImageIEN, TImageItem &Item)
{
    // The note's images, as the server lists them, name the image once it is linked.
    bool ok = false;
    const qint64 note = Piece(static_cast<TNoteImageItem &>(Item).NoteData, u'^', 1).toLongLong(&ok);
    // Without a positive note number there is no list to ask for, so the answer is "unreadable",
    // not "missing".
    if (!ok || note <= 0)
        return zv::ReadBack::Unreadable;
    QStringList images;
    try {
        GetDocumentImages(images, note);
    } catch (const std::exception &) {
        // A failed read says nothing about the link, so it must not pass for a missing one either.
        return zv::ReadBack::Unreadable;
    }
    // The first line is kept out of the search below; the check is there because removeFirst needs
    // a non-empty list.
    if (!images.isEmpty())
        images.removeFirst();
    // What "MAG3 TIU IMAGE" sent: the image and the note; a record of the note's list shows
    // the one, and the other as its document (else by being in the note's list).
    zv::SentFields sent;
    sent.add(QStringLiteral("the image"), ImageIEN).add(QStringLiteral("the note"), QString::number(note), zv::SameNumber);
    return zv::FindRecord(true, images, [&](const QString &record) {
        // For note 57, a piece 25 of "X;57" yields "57", while "X;58" yields "58" and does not
        // match. An empty piece is filled with the note's own number, which leaves the image
        // number in piece 2 to decide.
        const QString document = Piece(record, u'^', 25);
        const zv::HeldFields held = zv::HeldFields()
                                        .set(QStringLiteral("the image"), Piece(record, u'^', 2))
                                        .set(QStringLiteral("the note"), document.isEmpty() ? QString::number(note)
                                                                                            : document.section(QLatin1Char(';'), 1));
        return sent.verdict(held) == zv::ReadBack::Found;
    });
}

// An item's own values come first; without an item the current note is previewed, and without a
// note the boxes are emptied.
void TfraParamsDoc::ShowItem(TImageItem *Item)
{
    if (Item) {
        edtDescription->setText(Item->Description);
        edtDate->setText(Item->DateText);
    } else if (!m_noteData.isEmpty()) {
        edtDescription->setText(Piece(m_noteData, u'^', 2));
        edtDate->setText(CaptureDateText(Piece(m_noteData, u'^', 3)));
    } else {
        edtDescription->clear();
        edtDate->clear();
    }
}

} // namespace zvImaging70
