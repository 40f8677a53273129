/*
 * Lets the user give an administrative document a date and a category and files it with them. The
 * category travels as "name^id^ADMIN": the name feeds the description and the id goes to the
 * server. The frame keeps the last chosen category and date in m_category and m_fmDate, and each
 * added item starts with copies of them. Edits change both the frame's values and the selected
 * item's, while ShowItem fills the controls from the item, or from the frame when nothing is
 * selected. A save settles and checks the date box before any item is sent.
 */
#include "imaging/capture/TfraParamsAdmin.h"

#include "common/mstrings/MFunctions.h"
#include "controls/dates/TzvDateBox.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureDateBox.h"
#include "imaging/capture/CaptureDates.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace zvImaging70 {

using zv::Piece;

TfraParamsAdmin::TfraParamsAdmin(QWidget *parent)
    : TfraParamsBase(parent)
{
    setObjectName(QStringLiteral("fraParamsAdmin"));
    lblDate = new QLabel(QStringLiteral("Date/&Time:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edtDate = new zv::TzvDateBox(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->SetDateOnly(true);
    edtDate->SetRequireTime(false);
    lblDate->setBuddy(edtDate);
    lblCategory = new QLabel(QStringLiteral("&Category:"), this);
    lblCategory->setObjectName(QStringLiteral("lblCategory"));
    cboCategory = new zv::TzvComboBox(this);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    cboCategory->SetStyle(zv::orcsDropDownList);
    cboCategory->SetListItemsOnly(true);
    cboCategory->SetPieces(QStringLiteral("2"));
    lblCategory->setBuddy(cboCategory);
    Fields()->addRow(lblDate, edtDate);
    Fields()->addRow(lblCategory, cboCategory);
    setTabOrder(edtDescription, edtDate);
    setTabOrder(edtDate, cboCategory);
    m_dateBox = new CaptureDateBox(edtDate, [this] { edtDateExit(); });
    cboCategory->SetOnChange([this](zv::TzvComboBox *) { zv::ui::guard([this] { cboCategoryChange(); }); });
}

QString TfraParamsAdmin::DefaultDescription(int Index) const
{
    return QStringLiteral("Document #") + QString::number(Index + 1);
}

// The selection is shown again after the list is filled, because SelectByID needs the entries.
// ShowFields sets Updating, so cboCategoryChange ignores a change made this way.
void TfraParamsAdmin::Initialize(const QString &Context)
{
    TfraParamsBase::Initialize(Context);
    QStringList categories;
    GetCategoriesByClass(QStringLiteral("ADMIN"), categories);
    cboCategory->SetItems(categories);
    ShowFields(GetCurrentItem());
}

// The cast relies on ImageItemClass, which makes items of this type. The item is already in the
// list when this runs, so its index is ItemCount() - 1: the first one without a category is
// "Document #1".
bool TfraParamsAdmin::DoImageAdded(TImageItem &Item)
{
    auto &item = static_cast<TAdminImageItem &>(Item);
    item.Category = m_category;
    const QString name = Piece(m_category, u'^', 1);
    item.Description = name.isEmpty() ? DefaultDescription(ItemCount() - 1) : name.left(MaxDescription);
    item.FMDate = m_fmDate;
    item.DateText = CaptureDateText(m_fmDate);
    item.ProcedureName = QStringLiteral("ADMIN");
    ResyncItems();
    return true;
}

// AddImage holds this page to one item because AllowGroup is false, so the first item's category
// speaks for the set. With no item, the choice made in advance is returned.
QString TfraParamsAdmin::GetCategory() const
{
    return ItemCount() == 0 ? m_category : static_cast<TAdminImageItem *>(Item(0))->Category;
}

std::unique_ptr<TImageItem> TfraParamsAdmin::ImageItemClass(const QString &Description, const QString &FileName,
                                                            QIODevice &Stream) const
{
    return std::make_unique<TAdminImageItem>(Description, FileName, Stream);
}

bool TfraParamsAdmin::ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                                  QString &FileName, QString &ErrorText)
{
    const auto &item = static_cast<TAdminImageItem &>(Item);
    QString reply;
    // The server gets the category's id, its second piece, and the date as DateText, not as
    // FMDate.
    const bool ok = ImportAdminDoc(Group, ExtensionOf(Item), item.DateText, Piece(item.Category, u'^', 2),
                                   item.Description, item.LongDescription, reply, SavePatient());
    return ImportResult(ok, reply, QStringLiteral("An error occurred while filing document\r\n\r\n"), ImageIEN, Path,
                        FileName, ErrorText);
}

void TfraParamsAdmin::ShowItem(TImageItem *Item)
{
    if (Item) {
        const auto *item = static_cast<TAdminImageItem *>(Item);
        edtDescription->setText(item->Description);
        bool ok = false;
        // An empty date does not convert, so the box is given 0, which stands for no date here.
        const double date = item->FMDate.toDouble(&ok);
        m_dateBox->Show(ok ? date : 0);
        cboCategory->SelectByID(Piece(item->Category, u'^', 2));
    } else {
        edtDescription->setText(Piece(m_category, u'^', 1));
        bool ok = false;
        const double date = m_fmDate.toDouble(&ok);
        m_dateBox->Show(ok ? date : 0);
        cboCategory->SelectByID(Piece(m_category, u'^', 2));
    }
}

// Stores the choice for later items, then carries it into the selected one. The old category name
// is replaced inside the description and text the user added stays: with "CONSENT" changed to
// "LETTER", "CONSENT page 2" becomes "LETTER page 2". If the item had no category before, its
// description is left alone.
void TfraParamsAdmin::cboCategoryChange()
{
    if (Updating)
        return;
    const int index = cboCategory->GetItemIndex();
    m_category = index < 0 ? QString()
                           : cboCategory->GetText() + QLatin1Char('^') + cboCategory->GetItemID().toString()
                                 + QStringLiteral("^ADMIN");
    auto *item = static_cast<TAdminImageItem *>(GetCurrentItem());
    if (!item) {
        // With no image selected the description box shows the frame's own: the category's name.
        ShowDescription(Piece(m_category, u'^', 1));
        return;
    }
    const QString oldName = Piece(item->Category, u'^', 1);
    if (!oldName.isEmpty()) {
        QString description = item->Description;
        description.replace(oldName, Piece(m_category, u'^', 1), Qt::CaseSensitive);
        description = description.left(MaxDescription);
        // Clearing the category replaces the old name with nothing, which can leave the
        // description blank.
        if (description.trimmed().isEmpty())
            description = DefaultDescription(CurrentRow());
        item->Description = description;
        ShowDescription(description);
        ResyncItems();
    }
    // Set last, because the old name had to be read from it above.
    item->Category = m_category;
}

// The date goes into m_fmDate even when no item is selected, so the next added document inherits
// it. A value of 0 or less clears the date.
void TfraParamsAdmin::edtDateExit()
{
    const zv::TFMDate date = m_dateBox->Read();
    m_fmDate = date > 0 ? zv::FMDateToFMDateStr(date) : QString();
    auto *item = static_cast<TAdminImageItem *>(GetCurrentItem());
    if (item) {
        item->FMDate = m_fmDate;
        item->DateText = CaptureShortDateText(m_fmDate);
        SetModified(true);
    }
    // A text the server cannot read stays in view.
    if (item && date > 0)
        m_dateBox->Show(date);
    else
        m_dateBox->KeepText(date);
}

void TfraParamsAdmin::CommitExecute()
{
    // Created before the date is settled and passed on to SaveItems, so one object covers the
    // checks and the save.
    const KeptPatient kept(this);
    // A date typed and Save clicked at once: the typed date is the one filed.
    m_dateBox->Settle();
    if (!m_dateBox->Check(false))
        return;
    SaveItems(kept);
}

} // namespace zvImaging70
