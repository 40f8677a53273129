#pragma once

#include "manager/IManagerFrame.h"

#include <QWidget>

class QFrame;

namespace zvManager {

// The About page: product name, description, version and legal notice on a centred panel.
class TfrAbout : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    TfrAbout(const FrameContext &context, QWidget *parent = nullptr);

    bool MayClose() override { return true; }
    void ServerEvent(const QString &, const QString &) override {}
    void Deactivate() override {}
    void Activate() override;
    void Reset() override {}

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void centrePanel();

    FrameContext m_context;
    QFrame *m_panel = nullptr;
};

} // namespace zvManager
