#pragma once

#include "manager/IManagerFrame.h"
#include "manager/LostReply.h"
#include "manager/TTemplate.h"

#include <QString>
#include <QWidget>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace zv {
class TzvFileDragDrop;
}

namespace zvManager {

// The "Template Registry" page: the server's templates, copied, renamed, deleted, exported to
// and imported from files, and the dialogs for default templates and their associations.
class TfrTemplateRegistry : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    TfrTemplateRegistry(const FrameContext &context, QWidget *parent = nullptr);

    bool MayClose() override { return true; }
    void ServerEvent(const QString &name, const QString &data) override;
    void Deactivate() override {}
    void Activate() override;
    void Reset() override;

    // "Refresh": the list read again and the template object emptied.
    void RefreshClicked();
    void ImportTemplate(const QString &fileName);
    void ImportClicked();
    void ExportClicked();

    bool isLoaded() const { return m_loaded; }
    TTemplate &Template() { return m_template; }
    QString SelectedName() const;

    QGroupBox *gboxTemplates = nullptr;
    QListWidget *lboxTemplates = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRename = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnDefaults = nullptr;
    QPushButton *btnAssoc = nullptr;
    zv::TzvFileDragDrop *FileDragDrop = nullptr;

private:
    // Select: the name to select afterwards (empty: the one selected now).
    void reloadList(const QString &select = QString());
    // The same, after a step that may have met a lost connection: only while connected, its
    // failure told.
    void reloadIfConnected(const QString &selected);
    void updateButtons();
    void deleteClicked();
    enum class Deletion { Done, Told, Failed };
    // Deletes the template: Done when it is gone, Told when a lost reply was read back and what
    // stands was said (with before, the words of an earlier step, in the same box).
    Deletion deleteTemplate(const QString &name, const QString &before);
    // After a lost reply: whether the list read again holds the name, and whether the server
    // holds the template as this document's lines.
    ReadBack readBackListed(const QString &name);
    ReadBack readBackSaved(const QString &name);
    void copyOrRename(bool rename);
    // A rename's defaults: every one naming oldName (the system's, each division's...) set to
    // newName, then read again. Empty when none names oldName any more; otherwise the words
    // that say which still do, or cannot be told, with what to do (oldName is then kept).
    QString moveDefaults(const QString &oldName, const QString &newName);
    void defaultsClicked();
    void assocClicked();
    bool hasName(const QString &name) const;
    QStringList names() const;

    FrameContext m_context;
    TTemplate m_template;
    bool m_loaded = false;
};

} // namespace zvManager
