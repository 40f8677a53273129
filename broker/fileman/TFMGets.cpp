/*
 * Requests the chosen fields of one record, turns the reply into field objects and passes them to
 * the attached controls. FetchData does both halves, while RunGets stops short of loading values,
 * so LoadControls can follow later. Values holds the last reply and is emptied at the start of
 * each parse. Controls are not owned; those destroyed meanwhile are dropped before a request and
 * skipped when the list is walked.
 */
#include "broker/fileman/TFMGets.h"

#include "broker/TzvRPCB.h"
#include "broker/fileman/IFMControl.h"
#include "common/mstrings/MFunctions.h"

namespace zv {

void TFMGets::FetchData()
{
    RunGets();
    LoadControls();
}

void TFMGets::RunGets()
{
    BoundControls.removeAll(QPointer<QWidget>()); // controls destroyed since they attached
    Errors.clear();
    CheckBroker();
    CheckProperties();
    broker().RemoteProcedure = QStringLiteral("DDR GETS ENTRY DATA");
    broker().RPCVersion = QStringLiteral("1");
    TParamItem &p = broker().Params()[0];
    p.SetValue({QStringLiteral("FILE")}, FileNumber);
    // Each number ends with a semicolon and blanks are skipped, so ".01", a blank and "2" are sent
    // as ".01;2;".
    QString fields;
    for (const QString &f : FieldNumbers) {
        if (!f.isEmpty())
            fields += f + QLatin1Char(';');
    }
    p.SetValue({QStringLiteral("FIELDS")}, fields);
    p.SetValue({QStringLiteral("IENS")}, IENS());
    m_flags.clear();
    // Bound controls show one form and file the other, so they always need both.
    if (!BoundControls.isEmpty()) {
        m_flags = QStringLiteral("IE");
    } else {
        if (GetsFlags & gfInternal)
            m_flags += QLatin1Char('I');
        if (GetsFlags & gfExternal)
            m_flags += QLatin1Char('E');
    }
    if (!m_flags.isEmpty())
        p.SetValue({QStringLiteral("FLAGS")}, m_flags);
    m_options = QStringLiteral("U");
    if (GetsOptions & goDDHelp)
        m_options += QLatin1Char('?');
    p.SetValue({QStringLiteral("OPTIONS")}, m_options);

    broker().Call();
    const QStringList lines = broker().Results();
    readGetsReply(lines);
    ReadReplySections(lines);
    if (GetsOptions & goDDHelp) {
        for (const QPointer<QWidget> &w : BoundControls) {
            if (auto *control = dynamic_cast<IFMControl *>(w.data()))
                control->LoadFieldHelp(lines);
        }
    }
}

// Each entry is a header line followed by its value lines. The header's caret pieces are 2 for the
// IENS, 3 for the field, 4 for the letters and 5 for a line count. After "2^5,^.01^IE" the next
// two lines are the external and then the internal value.
void TFMGets::readGetsReply(const QStringList &lines)
{
    Values.clear();
    const QChar caret(QLatin1Char('^'));
    int i = 1; // line 1 is the data-section marker
    while (i < lines.size()) {
        const QString &header = lines.at(i);
        if (header == QLatin1String("[END_diDATA]") || header == QLatin1String("[BEGIN_diERRORS]")
            || header == QLatin1String("[BEGIN_diHELP]"))
            break;
        ++i;
        auto field = std::make_shared<TFMFieldObj>();
        field->SetIENS(Piece(header, caret, 2));
        field->FieldNumber = Piece(header, caret, 3);
        const QString letters = Piece(header, caret, 4);
        const auto next = [&]() { return i < lines.size() ? lines.at(i++) : QString(); };
        if (letters.contains(QLatin1Char('W'))) {
            // Both the count and the end of the reply bound the loop, so a cut-off text yields the
            // lines that did arrive.
            const int count = Piece(header, caret, 5).toInt();
            for (int k = 0; k < count && i < lines.size(); ++k)
                field->WPText << lines.at(i++);
        } else if (letters.contains(QLatin1Char('B'))
                   || (letters.contains(QLatin1Char('E')) && letters.contains(QLatin1Char('I')))) {
            field->ExternalValue = next();
            field->InternalValue = next();
        } else if (letters.contains(QLatin1Char('E'))) {
            field->ExternalValue = next();
        } else if (letters.contains(QLatin1Char('I'))) {
            field->InternalValue = next();
        }
        Values.emplace_back(field->FieldNumber, field);
    }
}

void TFMGets::AddControl(QWidget *control, const QString &fieldNumber)
{
    if (control && !BoundControls.contains(control))
        BoundControls << control;
    if (!FieldNumbers.contains(fieldNumber))
        FieldNumbers << fieldNumber;
}

void TFMGets::RemoveControl(QWidget *control, const QString &fieldNumber)
{
    BoundControls.removeAll(control);
    FieldNumbers.removeAll(fieldNumber);
}

void TFMGets::LoadControls()
{
    const auto controls = BoundControls;
    for (const QPointer<QWidget> &w : controls) {
        if (auto *control = dynamic_cast<IFMControl *>(w.data()))
            control->LoadValue(nullptr);
    }
}

void TFMGets::ClearControls()
{
    const auto controls = BoundControls;
    for (const QPointer<QWidget> &w : controls) {
        if (auto *control = dynamic_cast<IFMControl *>(w.data())) {
            // An empty object rather than nullptr, which would make the controls reload their own
            // field.
            const TFMFieldObj empty;
            control->LoadValue(&empty);
        }
    }
}

void TFMGets::ResetControls(const QString &iens)
{
    // Clearing must come first: loading the empty object also resets the RecordIENS of controls
    // such as TFMEdit, which would wipe out the new one.
    ClearControls();
    const auto controls = BoundControls;
    for (const QPointer<QWidget> &w : controls) {
        if (auto *control = dynamic_cast<IFMControl *>(w.data()))
            control->SetRecordIENS(iens);
    }
}

// The object belongs to Values, so the pointer must not be kept across the next RunGets; null
// means the field was not in the last reply.
TFMFieldObj *TFMGets::FieldValue(const QString &fieldNumber) const
{
    for (const auto &entry : Values) {
        if (entry.first == fieldNumber)
            return entry.second.get();
    }
    return nullptr;
}

} // namespace zv
