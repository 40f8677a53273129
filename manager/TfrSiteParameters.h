#pragma once

#include "common/session/LostReply.h"
#include "manager/IManagerFrame.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QPushButton;

namespace zvManager {

// The "Site Parameters" page: an input form built from the parameter template the server
// describes, read and written through the shared parameter calls.
class TfrSiteParameters : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    // Type positions in "DFNSYW", kept as each control's tag; labels carry 0.
    enum ControlTag { tagLabel = 0, tagText = 2, tagNumber = 3, tagYesNo = 5 };

    TfrSiteParameters(const FrameContext &context, QWidget *parent = nullptr);

    // With pending changes asks whether to apply them: Yes applies (and vetoes when a value
    // was refused), No discards, Cancel vetoes.
    bool MayClose() override;
    void ServerEvent(const QString &, const QString &) override {}
    void Deactivate() override {}
    void Activate() override;
    void Reset() override { ClearParameterForm(); }

    void BuildParameterForm(const QString &templateName);
    void ClearParameterForm();
    void LoadParameterValues();
    // True when every changed value was stored (a value found on file after a lost reply
    // counts). A number that is missing or out of its range stops the whole Apply before
    // anything is written. When a value's outcome is unknown and cannot be read now, the later
    // values are not sent: the box names them, and the page keeps every entry not known to be
    // on file, across the sign-on that follows a connection given up; the next Apply (or that
    // sign-on) reads the unknown one first and sends only what is not on file.
    bool ApplyParameterValues();
    // Cancel: the server's values shown again, the entries kept from before dropped.
    void CancelParameterValues();

    bool isBuilt() const { return m_built; }
    // A field whose value differs from what the server gave.
    bool hasPendingChanges() const;
    const QString &TemplateEntity() const { return m_entity; }

    QWidget *pnlMain = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field
    {
        Field(QWidget *control, int tag, const QString &name, const QString &prompt, int minimum = 0, int maximum = 0)
            : control(control), tag(tag), name(name), prompt(prompt), minimum(minimum), maximum(maximum)
        {
        }

        QWidget *control = nullptr;
        int tag = tagLabel;
        QString name;
        QString prompt;
        int minimum = 0;
        int maximum = 0;
        QString loaded; // the value as last read from the server, in the form it is written
        bool unsettled = false; // the entry was sent and whether it took is not known
    };
    // An entry kept for the next sign-on (the page is put away when the connection is given up).
    struct KeptEntry
    {
        QString name;
        QString value;
    };

    void addField(const QString &line, int &y);
    void MarkModified();
    void keyPressed(int key);
    // The value the control would write.
    static QString fieldValue(const Field &field);
    // Shows what the server holds and takes it as the field's unchanged value.
    void showValue(Field &field, const QString &serverText);
    // The server's text in the form the field writes, to compare with what was written.
    static QString valueAsWritten(const Field &field, const QString &serverText);
    // Shows a value the user entered without taking it as the server's.
    void showEntry(Field &field, const QString &value);
    // Another place saved the parameter: the field shows the new value.
    void parameterSaved(const QString &name);
    // What the server holds of the field, against what it would write.
    zv::ReadBack readBack(const Field &field, const QString &value) const;
    // Entries by their field's index, with the value each would write.
    using Entries = std::vector<std::pair<size_t, QString>>;

    // The field's value is on file: it is no longer pending.
    void takeAsStored(Field &field, const QString &value);
    // Shows what the server holds (a failed read is told rather than raised when loadQuietly)
    // with the entries over it, pending and kept for the next sign-on.
    void showHeldKeeping(const Entries &entries, bool loadQuietly);
    // What an Apply whose value cannot be told says of the entries it keeps.
    QString keptEntriesText() const;
    // Signed on from an Apply's box: each value sent with no answer is read back at once, the
    // page shows what the server holds with the entries not on file kept, and says what was
    // found. True when every entry is on file.
    bool readBackSignedOn();
    // After a build for the server the entries were kept for: each one found on file is
    // dropped, the others shown as pending entries.
    void restoreKeptEntries();
    static QString stepName(const Field &field);
    // A number field's range as the user reads it; empty when it has none.
    static QString rangeText(const Field &field);
    // Every changed number lies in its range; otherwise says which does not and returns false.
    bool checkValues();
    void layoutTextFields();

    FrameContext m_context;
    std::vector<Field> m_fields; // every built control, labels included, in building order
    QString m_entity;
    bool m_built = false;
    QString m_mnemonics; // letters the built controls' mnemonics have taken
    bool m_loading = false;  // values being shown are no edits
    bool m_applying = false; // the page's own saves are read back as a whole
    std::vector<KeptEntry> m_kept; // entries not known to be on file, for the next sign-on
    QString m_keptFor;             // the server (host and port) they were made for
};

} // namespace zvManager
