/*
 * Captures images of one laboratory specimen and files them with an objective and a stain.
 * Initialize keeps the specimen line and loads both lists; DoImageAdded then copies the specimen
 * and the last choices into a new item. listChange keeps the remembered choice and the current
 * item in step, so the next image starts with the same choice. Filing reads only the item:
 * ImportImage sends its values, and FileSpecialtyPointers links the new record by the specimen
 * line stored in it.
 */
#include "imaging/capture/TfraParamsLab.h"

#include "common/mstrings/MFunctions.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureDates.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zvImaging70 {

using zv::Piece;

namespace {

// List lines are caret-delimited and only piece 1 is displayed; the whole line stays available
// through Items(), which listChange relies on. Only listed entries can be chosen, so a stored
// choice is a complete line or empty.
zv::TzvComboBox *pieceOneList(QWidget *parent, const char *name)
{
    auto *list = new zv::TzvComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->SetStyle(zv::orcsDropDownList);
    list->SetListItemsOnly(true);
    list->SetPieces(QStringLiteral("1"));
    return list;
}

QLineEdit *readOnlyBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

} // namespace

TfraParamsLab::TfraParamsLab(QWidget *parent)
    : TfraParamsBase(parent)
{
    setObjectName(QStringLiteral("fraParamsLab"));
    lblDate = new QLabel(QStringLiteral("Date/Time:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edtDate = readOnlyBox(this, "edtDate");
    lblAccession = new QLabel(QStringLiteral("Accession No.:"), this);
    lblAccession->setObjectName(QStringLiteral("lblAccession"));
    edtAccession = readOnlyBox(this, "edtAccession");
    btnSelect = new QPushButton(QStringLiteral("Select Laboratory Specimen"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    lblObjective = new QLabel(QStringLiteral("&Objective:"), this);
    lblObjective->setObjectName(QStringLiteral("lblObjective"));
    cboObjective = pieceOneList(this, "cboObjective");
    lblObjective->setBuddy(cboObjective);
    lblStain = new QLabel(QStringLiteral("&Stain:"), this);
    lblStain->setObjectName(QStringLiteral("lblStain"));
    cboStain = pieceOneList(this, "cboStain");
    lblStain->setBuddy(cboStain);
    Fields()->addRow(lblDate, edtDate);
    Fields()->addRow(lblAccession, edtAccession);
    Fields()->addRow(QString(), btnSelect);
    Fields()->addRow(lblObjective, cboObjective);
    Fields()->addRow(lblStain, cboStain);

    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectParams(); });
    // Each list is bound to its own remembered value; the flag tells listChange which field of the
    // current item goes with it, true for the objective and false for the stain.
    cboObjective->SetOnChange([this](zv::TzvComboBox *list) {
        zv::ui::guard([&] { listChange(list, m_objective, true); });
    });
    cboStain->SetOnChange([this](zv::TzvComboBox *list) { zv::ui::guard([&] { listChange(list, m_stain, false); }); });
}

QString TfraParamsLab::DefaultDescription(int) const
{
    // Piece 4 is the accession number: "a^b^c^SP 12" gives "SP 12". The same piece fills the
    // accession box and the item's description.
    const QString accession = Piece(m_specimenData, u'^', 4);
    return accession.isEmpty() ? QStringLiteral("New Image") : accession;
}

void TfraParamsLab::Initialize(const QString &Context)
{
    TfraParamsBase::Initialize(Context);
    m_specimenData = Context;
    QStringList lines;
    GetLabObjectives(lines);
    cboObjective->SetItems(lines);
    GetLabStains(lines);
    cboStain->SetItems(lines);
    // Comes last because ShowItem reads the specimen line and selects entries by ID, which needs
    // both lists filled.
    ShowFields(nullptr);
}

bool TfraParamsLab::DoImageAdded(TImageItem &Item)
{
    if (m_specimenData.isEmpty())
        return SelectParams();
    auto &item = static_cast<TLabImageItem &>(Item);
    // The item takes copies, so a stain or objective chosen later changes the current image and
    // the remembered value, but not the other images already added.
    item.SpecimenData = m_specimenData;
    item.Description = Piece(m_specimenData, u'^', 4).left(MaxDescription);
    item.DateText = CaptureDateText(Piece(m_specimenData, u'^', 3));
    item.ProcedureName = QStringLiteral("LAB");
    item.Stain = m_stain;
    item.Objective = m_objective;
    ResyncItems();
    return true;
}

std::unique_ptr<TImageItem> TfraParamsLab::ImageItemClass(const QString &Description, const QString &FileName,
                                                          QIODevice &Stream) const
{
    // The casts to TLabImageItem throughout this class are unchecked and depend on this type being
    // created here.
    return std::make_unique<TLabImageItem>(Description, FileName, Stream);
}

bool TfraParamsLab::ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                                QString &FileName, QString &ErrorText)
{
    const auto &item = static_cast<TLabImageItem &>(Item);
    QString reply;
    // The server gets piece 2 of the chosen lines, not the displayed piece 1: for "40X^7" the list
    // shows "40X" and "7" is sent. An empty choice sends an empty string.
    const bool ok = ImportLabImage(Group, ExtensionOf(Item), item.DateText, item.SpecimenData, Piece(item.Stain, u'^', 2),
                                   Piece(item.Objective, u'^', 2), item.Description, item.LongDescription, reply,
                                   SavePatient());
    return ImportNamed(Item, ok, reply, ImageIEN, Path, FileName, ErrorText);
}

void TfraParamsLab::FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item)
{
    // The link takes the whole specimen line, not just the accession number, which is why the item
    // carries it unsplit.
    FileLabPointers(ImageIEN, static_cast<TLabImageItem &>(Item).SpecimenData, Item.Description);
}

void TfraParamsLab::listChange(zv::TzvComboBox *List, QString &Value, bool Objective)
{
    // Changes that arrive while the page is updating itself are not user choices and must not
    // overwrite the remembered value or the item.
    if (Updating)
        return;
    const int index = List->GetItemIndex();
    // No selection (a negative index) stores an empty string, which clears an earlier choice.
    Value = index < 0 ? QString() : List->Items().value(index);
    // Without a current item the cast yields null and only the remembered value changes, to be
    // taken by the next image added.
    if (auto *item = static_cast<TLabImageItem *>(GetCurrentItem()))
        (Objective ? item->Objective : item->Stain) = Value;
}

// Shows the item's own values, else a preview of what the next image would take from the specimen
// and the remembered choices, else nothing.
void TfraParamsLab::ShowItem(TImageItem *Item)
{
    if (Item) {
        const auto *item = static_cast<TLabImageItem *>(Item);
        edtDescription->setText(item->Description);
        edtDate->setText(item->DateText);
        edtAccession->setText(Piece(item->SpecimenData, u'^', 4));
        // Selection goes by piece 1 of the stored line, the same piece the list displays.
        cboObjective->SelectByID(Piece(item->Objective, u'^', 1));
        cboStain->SelectByID(Piece(item->Stain, u'^', 1));
    } else if (!m_specimenData.isEmpty()) {
        edtDescription->setText(Piece(m_specimenData, u'^', 4));
        edtDate->setText(CaptureDateText(Piece(m_specimenData, u'^', 3)));
        edtAccession->setText(Piece(m_specimenData, u'^', 4));
        cboObjective->SelectByID(Piece(m_objective, u'^', 1));
        cboStain->SelectByID(Piece(m_stain, u'^', 1));
    } else {
        edtDescription->clear();
        edtDate->clear();
        edtAccession->clear();
        // Index -1 removes the selection, so no entry of an earlier image stays visible.
        cboObjective->SetItemIndex(-1);
        cboStain->SetItemIndex(-1);
    }
}

} // namespace zvImaging70
