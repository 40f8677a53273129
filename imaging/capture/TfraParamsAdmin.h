#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zv {
class TzvComboBox;
class TzvDateBox;
}

namespace zvImaging70 {

class CaptureDateBox;

// The "General" page: one administrative document at a time, filed under a category and a
// document date.
class ZV_IMAGING_EXPORT TfraParamsAdmin : public TfraParamsBase
{
    Q_OBJECT

public:
    explicit TfraParamsAdmin(QWidget *parent = nullptr);

    bool AllowGroup() const override { return false; }
    QString DefaultDescription(int Index) const override;
    bool DoImageAdded(TImageItem &Item) override;
    QString GetCategory() const override;
    std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                               QIODevice &Stream) const override;
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override;
    void ShowItem(TImageItem *Item) override;
    // Fills the category list.
    void Initialize(const QString &Context) override;

    void cboCategoryChange();
    void edtDateExit();
    const QString &Category() const { return m_category; }
    const QString &FMDate() const { return m_fmDate; }

    QLabel *lblDate = nullptr;
    zv::TzvDateBox *edtDate = nullptr;
    QLabel *lblCategory = nullptr;
    zv::TzvComboBox *cboCategory = nullptr;

protected:
    // A typed text that is no date stops the save; no date at all is no error.
    void CommitExecute() override;

private:
    QString m_fmDate;
    QString m_category;
    CaptureDateBox *m_dateBox = nullptr; // edtDate's
};

} // namespace zvImaging70
