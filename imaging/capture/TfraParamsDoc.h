#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zvImaging70 {

// The "Document" page: images filed with the progress note they belong to, named by the
// caller's context or chosen from the patient's notes.
class ZV_IMAGING_EXPORT TfraParamsDoc : public TfraParamsBase
{
    Q_OBJECT

public:
    explicit TfraParamsDoc(QWidget *parent = nullptr);

    QString DefaultDescription(int Index) const override;
    bool DoImageAdded(TImageItem &Item) override;
    std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                               QIODevice &Stream) const override;
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override;
    void FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item) override;
    QString LinkStepName() const override { return QStringLiteral("the link to the note"); }
    zv::ReadBack SpecialtyLinkOnFile(const QString &ImageIEN, TImageItem &Item) override;
    void ShowItem(TImageItem *Item) override;
    // A note line as context: every image belongs to that note, and none other can be chosen.
    void Initialize(const QString &Context) override;

    // The note dialog; on OK every image takes the chosen note.
    bool SelectParams();
    const QString &NoteData() const { return m_noteData; }

    QLabel *lblDate = nullptr;
    QLineEdit *edtDate = nullptr;
    QPushButton *btnSelect = nullptr;
    QAction *actSelect = nullptr;

private:
    void applyNote(TNoteImageItem &Item) const;

    QString m_noteData;
};

} // namespace zvImaging70
