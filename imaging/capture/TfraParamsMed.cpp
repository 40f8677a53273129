/*
 * Captures images of a medical procedure that the user picks in a dialog. The page keeps no copy
 * of the choice itself: the items carry it, and the first item is the source for those added
 * later. SelectParams writes a chosen line into all items, while filing reads the date and
 * procedure name from the item in ImportImage and the full line in FileSpecialtyPointers.
 */
#include "imaging/capture/TfraParamsMed.h"

#include "common/mstrings/MFunctions.h"
#include "imaging/forms/TfrmSubspecialtyList.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace zvImaging70 {

using zv::Piece;

namespace {

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text is forced because QLabel would otherwise detect and render markup in the values
    // it is given.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TfraParamsMed::TfraParamsMed(QWidget *parent)
    : TfraParamsBase(parent)
{
    setObjectName(QStringLiteral("fraParamsMed"));
    lblProcedure = new QLabel(QStringLiteral("Procedure/Subspecialty"), this);
    lblProcedure->setObjectName(QStringLiteral("lblProcedure"));
    lblProcedureText = valueLabel(this, "lblProcedureText");
    lblDate = new QLabel(QStringLiteral("Date/Time"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDateText = valueLabel(this, "lblDateText");
    actSelect = new QAction(QStringLiteral("Select..."), this);
    actSelect->setObjectName(QStringLiteral("actSelect"));
    btnSelect = new QPushButton(actSelect->text(), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Disabled until ShowItem is given an item, since the choice is stored only in items.
    btnSelect->setEnabled(false);
    Fields()->addRow(lblProcedure, lblProcedureText);
    Fields()->addRow(lblDate, lblDateText);
    Fields()->addRow(QString(), btnSelect);
    connect(btnSelect, &QPushButton::clicked, this, zv::ui::guarded([this](bool) {
        // The busy check comes before the scope is taken, so a click during another command is
        // dropped and opens no dialog.
        if (!GetCurrentItem() || Busy())
            return;
        const CaptureCommands::Scope busy(Commands());
        SelectParams();
    }));
}

bool TfraParamsMed::SelectParams()
{
    QString line;
    if (!TfrmSubspecialtyList::Execute(line))
        return false;
    for (int i = 0; i < ItemCount(); ++i) {
        auto *item = static_cast<TMedImageItem *>(Item(i));
        // The whole line is kept for the later link; from "D^x^y^z^ECHO" the date text is "D" and
        // the procedure name "ECHO".
        item->ProcedureData = line;
        item->DateText = Piece(line, u'^', 1);
        item->ProcedureName = Piece(line, u'^', 5);
    }
    // The fields show the first item whichever one was current, or are cleared when the list is
    // empty.
    ShowFields(ItemCount() > 0 ? Item(0) : nullptr);
    return true;
}

bool TfraParamsMed::DoImageAdded(TImageItem &Item)
{
    auto &item = static_cast<TMedImageItem &>(Item);
    // With no earlier image to copy from, the user is asked. SelectParams reaches items through
    // the list, and Holds then confirms that the new one is still there after the dialog. "this->"
    // is needed because the parameter hides the Item method.
    if (ItemCount() <= 1 || this->Item(0) == &Item)
        return SelectParams() && Holds(&Item);
    const auto *first = static_cast<TMedImageItem *>(this->Item(0));
    item.ProcedureData = first->ProcedureData;
    item.DateText = first->DateText;
    item.ProcedureName = first->ProcedureName;
    return true;
}

std::unique_ptr<TImageItem> TfraParamsMed::ImageItemClass(const QString &Description, const QString &FileName,
                                                          QIODevice &Stream) const
{
    // SelectParams, DoImageAdded and FileSpecialtyPointers cast to this type unchecked.
    return std::make_unique<TMedImageItem>(Description, FileName, Stream);
}

bool TfraParamsMed::ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                                QString &FileName, QString &ErrorText)
{
    QString reply;
    // Only the date and name taken from the choice go out here; ProcedureData follows with the
    // link, once ImageIEN is known.
    const bool ok = ImportMedImage(Group, ExtensionOf(Item), Item.DateText, Item.ProcedureName, Item.Description,
                                   Item.LongDescription, reply, SavePatient());
    return ImportNamed(Item, ok, reply, ImageIEN, Path, FileName, ErrorText);
}

void TfraParamsMed::FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item)
{
    FileMedPointers(ImageIEN, static_cast<TMedImageItem &>(Item).ProcedureData, Item.Description);
}

void TfraParamsMed::ShowItem(TImageItem *Item)
{
    lblProcedureText->setText(Item ? Item->ProcedureName : QString());
    lblDateText->setText(Item ? Item->DateText : QString());
    btnSelect->setEnabled(Item != nullptr);
}

} // namespace zvImaging70
