// Feeds arbitrary server text to the FileMan components' reply readers: the lister (packed
// and unpacked), the gets (field values, word-processing text, help for bound controls), the
// validator, the filer and the find-one, and the help and error sections they all read. A
// broker whose call answers with the input stands in for the server.

#include "broker/TzvRPCB.h"
#include "broker/fileman/FMFunctions.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMHelpObj.h"
#include "broker/fileman/TFMLister.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValidator.h"
#include "platform/Error.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/Prompts.h"
#include "WidgetApplication.h"

#include <QDialog>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// Answers every call with the input as the server's text.
class ScriptedBroker : public zv::TzvRPCB
{
public:
    QString reply;

    // The connection always looks open, and connect and subscribe requests succeed at once, so no
    // network is used.
    bool GetConnected() override { return true; }
    QString GetSessionValue() override { return {}; }
    QString GetDivision() override { return {}; }
    int GetSessionID() override { return 0; }
    QString GetServerAddress() override { return QStringLiteral("127.0.0.1"); }
    QString RemoteCall(int) override { return reply; }
    bool ConnectBroker() override { return true; }
    bool SetEventSubscription(const QString &, bool) override { return true; }
    void DisconnectBroker() override {}
};

// Every dialog and message is answered at once; nothing waits on a user.
class AnsweringPrompts : public zv::ui::PromptHandler
{
public:
    int message(const zv::ui::MessageRequest &) override { return 1; }
    // A dialog ends as if the user had cancelled it.
    int runModal(QDialog &) override { return QDialog::Rejected; }
    QStringList chooseFiles(const zv::ui::FileRequest &) override { return {}; }
    void showModeless(QWidget &) override {}
};

// Each entry read consumes at least its header line; extra: entries the component adds itself.
void checkSections(const zv::TFMAccess &access, const QStringList &lines, size_t extra = 0)
{
    // Only the error count gets the extra allowance; the help count stays bound by the lines
    // received.
    if (access.Errors.size() > size_t(lines.size()) + extra || access.HelpItems.size() > size_t(lines.size()))
        abort();
}

// One template serves the edit, memo and check box, needing only that each has these three
// members.
template <class Control>
void bind(Control &control, const QString &field, const QString &iens)
{
    control.FMFile = QStringLiteral("200");
    control.FMField = field;
    control.RecordIENS = iens;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Widgets need an existing application object, and the prompt handler must be in place before
    // the first input, or a component that opens a dialog could wait for a user.
    StartWidgetApplication(argc, argv);
    zv::ui::setPromptHandler(new AnsweringPrompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two control bytes come first: one picks the component, the other its settings. The rest is
    // the reply, which may be empty.
    if (size < 2)
        return 0;
    const uint8_t which = data[0];
    const uint8_t options = data[1];
    // Declared outside the try and ahead of the components, so it outlives those that hold its
    // address.
    ScriptedBroker broker;
    broker.reply = zv::text::fromWire(QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
    // This call must come before lines is copied: the copy gives the number of lines that bounds
    // the counts checked below.
    broker.ListCall(broker.Results());
    const QStringList lines = broker.Results();

    try {
        switch (which % 7) {
        case 0: {
            zv::TFMLister lister;
            lister.RPCBroker = &broker;
            lister.FileNumber = QStringLiteral("200");
            lister.FieldNumbers = {QStringLiteral(".01"), QStringLiteral("1"), QStringLiteral("2")};
            lister.DisplayFields = {QStringLiteral(".01"), QStringLiteral("2")};
            // Bits 0 and 1 are the flags, bits 2 to 6 the options, and bit 7 decides whether an
            // IENS is set: 0x8D gives flags 1, options 3 and an IENS.
            lister.ListerFlags = options & 3u;
            lister.ListerOptions = (options >> 2) & 31u;
            if (options & 0x80)
                lister.SetIENS(QStringLiteral("1,"));
            QStringList target;
            lister.FetchList(&target);
            // Target lines and records must stay paired, one line for each record, however the
            // reply is cut.
            if (target.size() != qsizetype(lister.Records.size()))
                abort();
            checkSections(lister, lines);
            break;
        }
        case 1: {
            zv::TFMGets gets;
            gets.RPCBroker = &broker;
            gets.FileNumber = QStringLiteral("200");
            gets.SetIENS(QStringLiteral("1,"));
            gets.GetsFlags = options & 3u;
            gets.GetsOptions = (options >> 2) & 1u;
            zv::TFMEdit edit;
            zv::TFMMemo memo;
            zv::TFMCheckBox check;
            // Half of the option values bind controls, so replies are read both with and without
            // them.
            if (options & 8) {
                bind(edit, QStringLiteral(".01"), QStringLiteral("1,"));
                bind(memo, QStringLiteral("2"), QStringLiteral("1,"));
                bind(check, QStringLiteral("3"), QStringLiteral("1,"));
                edit.SetFMGets(&gets);
                memo.SetFMGets(&gets);
                check.SetFMGets(&gets);
            }
            gets.FetchData();
            checkSections(gets, lines);
            break;
        }
        case 2: {
            zv::TFMValidator validator;
            validator.RPCBroker = &broker;
            validator.SetupValidator(QStringLiteral("200"), QStringLiteral("1"), QStringLiteral("X"),
                                     QStringLiteral(".01"));
            (void)validator.Validate();
            checkSections(validator, lines);
            break;
        }
        case 3: {
            zv::TFMFiler filer;
            filer.RPCBroker = &broker;
            zv::TFMEdit edit;
            // Bit 0 chooses between a new entry's placeholder and an existing record; the next two
            // bits pick which added entry is asked for, 1 to 4.
            bind(edit, QStringLiteral(".01"), (options & 1) ? QStringLiteral("+1,") : QStringLiteral("1,"));
            edit.SetFMFiler(&filer);
            edit.setText(QStringLiteral("NEW VALUE"));
            filer.AddChangedControl(&edit);
            (void)filer.FileData();
            (void)filer.AddedIEN(1 + (options >> 1) % 4);
            checkSections(filer, lines, 1); // the unconfirmed filing
            break;
        }
        case 4: {
            zv::TFMFindOne find;
            find.RPCBroker = &broker;
            find.FileNumber = QStringLiteral("200");
            find.Value = QStringLiteral("X");
            find.FinderFlags = options & 31u;
            (void)find.FindIEN();
            checkSections(find, lines);
            break;
        }
        case 5: {
            zv::TFMAccess access;
            access.ReadReplySections(lines);
            checkSections(access, lines);
            break;
        }
        default: {
            // Adding 1 keeps the divisor above zero and lets the start fall just past the end:
            // with 3 lines, 6 starts at index 2, and 7 gives 3, which skips the loop.
            int index = int(options) % (int(lines.size()) + 1);
            while (index < lines.size()) {
                const int before = index;
                zv::TFMHelpObj entry;
                zv::ReadHelpEntry(lines, index, entry);
                // Each read must move forward, or this loop would never end, and must not run past
                // the end of the list.
                if (index <= before || index > lines.size())
                    abort();
            }
            break;
        }
        }
    } catch (const zv::Error &) {
    } catch (const std::exception &) {
    }
    // Exceptions caught above count as an accepted outcome, while a failed check ends the process
    // through abort, which no catch can hold.
    return 0;
}
