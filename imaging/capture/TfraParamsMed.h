#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zvImaging70 {

// Medicine procedure images: the first image asks for the procedure and subspecialty, the
// later ones take the first one's.
class ZV_IMAGING_EXPORT TfraParamsMed : public TfraParamsBase
{
    Q_OBJECT

public:
    explicit TfraParamsMed(QWidget *parent = nullptr);

    bool DoImageAdded(TImageItem &Item) override;
    std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                               QIODevice &Stream) const override;
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override;
    void FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item) override;
    QString LinkStepName() const override { return QStringLiteral("the link to the procedure"); }
    void ShowItem(TImageItem *Item) override;

    // The procedure dialog; on OK every image takes the chosen procedure.
    bool SelectParams();

    QLabel *lblProcedure = nullptr;
    QLabel *lblProcedureText = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblDateText = nullptr;
    QPushButton *btnSelect = nullptr;
    QAction *actSelect = nullptr;
};

} // namespace zvImaging70
