#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zv {
class TzvComboBox;
}

namespace zvImaging70 {

// Laboratory specimen images: the specimen comes from the caller's context; each image is
// filed with the objective and stain chosen beside it.
class ZV_IMAGING_EXPORT TfraParamsLab : public TfraParamsBase
{
    Q_OBJECT

public:
    explicit TfraParamsLab(QWidget *parent = nullptr);

    QString DefaultDescription(int Index) const override;
    bool DoImageAdded(TImageItem &Item) override;
    std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                               QIODevice &Stream) const override;
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override;
    void FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item) override;
    QString LinkStepName() const override { return QStringLiteral("the link to the specimen"); }
    void ShowItem(TImageItem *Item) override;
    // The specimen line; fills the objective and stain lists.
    void Initialize(const QString &Context) override;

    // A choice in the objective or stain list.
    void cboObjectiveChange() { listChange(cboObjective, m_objective, true); }
    void cboStainChange() { listChange(cboStain, m_stain, false); }
    // Choosing a specimen here is not offered.
    bool SelectParams() { return false; }
    const QString &SpecimenData() const { return m_specimenData; }

    QLabel *lblDate = nullptr;
    QLineEdit *edtDate = nullptr;
    QLabel *lblAccession = nullptr;
    QLineEdit *edtAccession = nullptr;
    QPushButton *btnSelect = nullptr;
    QLabel *lblObjective = nullptr;
    zv::TzvComboBox *cboObjective = nullptr;
    QLabel *lblStain = nullptr;
    zv::TzvComboBox *cboStain = nullptr;

private:
    void listChange(zv::TzvComboBox *List, QString &Value, bool Objective);

    QString m_specimenData;
    QString m_objective;
    QString m_stain;
};

} // namespace zvImaging70
