#pragma once

#include "imaging/zvImagingExport.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zvImaging70 {

// Asked after a capture is saved: import more images, or done.
class ZV_IMAGING_EXPORT TfrmCaptureComplete : public QDialog
{
    Q_OBJECT

public:
    // True when the user chose "Import More Images".
    static bool Execute(const QString &Title);

    explicit TfrmCaptureComplete(QWidget *parent = nullptr);

    QLabel *imgAsterisk = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *btnMore = nullptr;
    QPushButton *btnDone = nullptr;
};

} // namespace zvImaging70
