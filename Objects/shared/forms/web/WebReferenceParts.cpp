/*
 * Prepares what the web-reference forms send and open. A typed term is cleaned, percent-encoded
 * and put into a site's template to give a search address, while a page's address is encoded and
 * measured before it can become a link. Site records become combo box entries that carry their
 * number and template, so a choice can be turned back into a template.
 */
#include "Objects/shared/forms/web/WebReferenceParts.h"

#include "Objects/shared/SharedText.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/web/WebSettings.h"
#include "platform/web/WebView.h"

#include <QComboBox>
#include <QUrl>

#include <cmath>

namespace modShared::webParts {

QString CleanSearchTerm(const QString &Term)
{
    QString term = Term.toUpper();
    const QString nos = QStringLiteral(" NOS");
    const QString nec = QStringLiteral(" NEC");
    // The order matters: "ASTHMA NEC NOS" loses both endings and gives "ASTHMA", but "ASTHMA NOS
    // NEC" loses only the last and gives "ASTHMA NOS".
    if (EndsWith(term, nos, true))
        term.chop(nos.size());
    if (EndsWith(term, nec, true))
        term.chop(nec.size());
    static const char *const joining[] = {" IS ", " AND ", " OF ", " WITH ", " FOR ", " TO ", " UNSPECIFIED "};
    // Each word is matched with its blanks, so "DISEASE OF LUNG" becomes "DISEASE LUNG" while a
    // word that opens or closes the term stays.
    for (const char *word : joining)
        term.replace(QLatin1String(word), QLatin1String(" "));
    term.remove(QStringLiteral(" NOT ELSEWHERE CLASSIFIED"));
    return Translate(term, QStringLiteral("./=-,;+"), QStringLiteral("    "));
}

QString SearchAddress(const QString &Template, const QString &Term)
{
    const QString placeholder = QString::fromUtf16(searchPlaceholder);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(Term));
    if (!Template.toUpper().contains(placeholder))
        return Template + encoded;
    QString address = Template;
    address.replace(placeholder, encoded);
    return address;
}

QString DefaultSearchAddress()
{
    return zv::web::searchHost() + QStringLiteral("/application/vocab.asp?search=");
}

QString LinkArgumentAddress(const QString &Address)
{
    const QUrl url(Address);
    // Text that QUrl cannot parse is kept as it is, and then only the three replacements below
    // protect the argument.
    QString address = url.isValid() ? url.toString(QUrl::FullyEncoded) : Address;
    address.replace(QLatin1Char('^'), QLatin1String("%5E"));
    address.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    address.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return address;
}

QString LinkAddressRefusal(const QString &Address)
{
    // Another scheme (file:, javascript:, data:) would be opened, or refused, on the computer of
    // every user who follows the link.
    if (!zv::web::isWebAddress(Address))
        return QStringLiteral("Only a web page (an http or https address) can be saved as a link: this page's address is "
                              "not one.");
    // Measured as sent, not as shown: one "^" counts as the three characters "%5E".
    const qsizetype length = LinkArgumentAddress(Address.trimmed()).size();
    if (length > LinkAddressLimit)
        return QStringLiteral("This page's address is %1 characters long, and a link holds at most %2. Save a link to a "
                              "shorter address of the page.")
            .arg(length)
            .arg(LinkAddressLimit);
    return {};
}

qint16 SiteNumber(const QString &Text)
{
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw zv::Error(QStringLiteral("Type mismatch"));
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The
    // range is checked after rounding, so 32767.5 becomes 32768 and overflows.
    const double whole = std::nearbyint(value);
    if (whole < -32768 || whole > 32767)
        throw zv::Error(QStringLiteral("Overflow"));
    return qint16(whole);
}

namespace {
// One past Qt::UserRole, where addItem puts the site number, so the two values do not overwrite
// each other.
constexpr int templateRole = Qt::UserRole + 1;
}

void AddSite(QComboBox *Box, const QString &Record)
{
    const qint16 number = SiteNumber(GetPiece(Record, zv::caret, 2));
    Box->addItem(GetPiece(Record, zv::caret, 1), int(number));
    Box->setItemData(Box->count() - 1, GetPiece(Record, zv::caret, 3), templateRole);
}

QString SiteTemplate(const QComboBox *Box, int Index)
{
    return Box->itemData(Index, templateRole).toString();
}

} // namespace modShared::webParts
