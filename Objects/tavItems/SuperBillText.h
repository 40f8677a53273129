#pragma once

#include <QString>

// Reading the super-bill records the server sends and the values the control derives from
// them. Item records: 1 CPT IEN, 2 CPT code, 3 CPT short name, 4 item name, 5 frequency,
// 6 visit procedure entry (empty: not coded on the visit), 7 unit charge, 8 frequency rank,
// 9 item IEN, 11 CPT description.
namespace KepTavItems {

// The numeric value of the leading number of Text (blanks, a sign, digits and one "."),
// 0 when it starts with none: "12abc" is 12, "x" is 0.
double NumericValue(const QString &Text);

// The age and sex group the server selects items by: 1 below 3 years, 2 below 13, then 3
// (male) or 4 below 18, 5 or 6 below 65, 7 or 8 from 65; any sex but "M" takes the even group.
int AgeSexGroup(double Age, const QString &Sex);

// An item's entry text: its description (Description) or name, the short name when that is
// empty, then "code - " in front (Code) and "rank: " in front of that (Rank).
QString ItemText(const QString &Record, bool Description, bool Code, bool Rank);

// The item column count a stored "CptPL-Cols" value gives, held within 1 to 9.
qint16 ColumnCountOf(const QString &Value);

} // namespace KepTavItems
