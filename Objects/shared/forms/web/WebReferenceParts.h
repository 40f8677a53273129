#pragma once

#include <QString>

class QComboBox;

// Texts and numbers the web-reference forms share.
namespace modShared::webParts {

// The placeholder of a reference site's address template.
inline constexpr char16_t searchPlaceholder[] = u"[SEARCH TEXT]";

// A search term as the reference sites take it: upper case, a closing " NOS" and then
// " NEC" dropped, the joining words (IS, AND, OF, WITH, FOR, TO, UNSPECIFIED) and
// " NOT ELSEWHERE CLASSIFIED" taken out, ". / = -" turned into blanks and ", ; +" removed.
QString CleanSearchTerm(const QString &Term);
// The address of a search: every "[SEARCH TEXT]" of the template replaced by the term, or
// the term appended when the template has none (a placeholder in other letter case counts as
// one but is not replaced). The term goes in percent-encoded; the template is unchanged.
QString SearchAddress(const QString &Template, const QString &Term);
// The built-in search: the search host's vocabulary search, the term at its end.
QString DefaultSearchAddress();
// An address fit for one "^"-piece of an argument: fully percent-encoded, so "^", CR and LF
// (and any other character a URL does not carry as it is) cannot split or break it.
QString LinkArgumentAddress(const QString &Address);
// The longest address a link keeps, as it is sent. Browsers, proxies and servers commonly
// refuse longer ones (2,048 characters is the limit they share), and a link is shown to every
// user of its item: a longer one would be a link nobody can open.
inline constexpr int LinkAddressLimit = 2048;
// Why Address cannot be saved as a link, or empty when it can: it must be a page the browser
// opens (zv::web::isWebAddress: http or https, with a host), at most LinkAddressLimit long.
QString LinkAddressRefusal(const QString &Address);
// A site number read as the platform's 16-bit integer conversion does (blanks allowed, the
// nearest whole number); raises zv::Error for an empty, non-numeric or out-of-range text.
qint16 SiteNumber(const QString &Text);
// Adds the reference site of a "TAVWEB GETSITES" record to Box: its name shown, its number
// and its address template kept with the entry, so two sites the server numbers alike are
// both listed and each searches its own template. A bad number raises as SiteNumber does,
// before anything is added.
void AddSite(QComboBox *Box, const QString &Record);
// The address template of the site at Index of Box; empty when there is none.
QString SiteTemplate(const QComboBox *Box, int Index);

} // namespace modShared::webParts
