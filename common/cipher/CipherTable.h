#pragma once

#include "common/zvCommonExport.h"

#include <QString>
#include <QStringList>

// The twenty alphabets of the string cipher. They act as the cipher's key, so an
// installation can supply its own table in a file; without one the shipped table holds. A
// table that is named but cannot be used is an error, never a quiet return to the shipped
// one: codes scrambled with the wrong table are refused by the server as wrong codes.
namespace zv::cipher {

inline constexpr int AlphabetCount = 20;
inline constexpr int AlphabetLength = 94;
// Every alphabet is an arrangement of the characters with these codes, each once.
inline constexpr char16_t FirstCode = 33;
inline constexpr char16_t LastCode = 126;
// Environment variable that names an installation table file.
inline constexpr char TableVariable[] = "ZV_CIPHER_TABLE";

// The table the program ships (common/cipher/zvCipher.txt).
ZV_COMMON_EXPORT QStringList defaultTable();
// True for 20 alphabets, each an arrangement of the characters 33..126.
ZV_COMMON_EXPORT bool isValidTable(const QStringList &table);
// Parses a table file's bytes: 20 lines, each one alphabet; a final line break and
// CR-LF line ends are accepted. Returns an empty list when the table is not valid.
ZV_COMMON_EXPORT QStringList parseTable(const QByteArray &data, QString *error = nullptr);
// Reads and parses a table file; empty list (and *error) when it cannot be read or is not valid.
ZV_COMMON_EXPORT QStringList readTable(const QString &path, QString *error = nullptr);
// Names the installation's table file from its settings (namedBy says where, for the error
// text); ZV_CIPHER_TABLE, when set, takes precedence. Empty: none named there.
ZV_COMMON_EXPORT void setTableFile(const QString &path, const QString &namedBy = {});
// The file in force: ZV_CIPHER_TABLE, else the one setTableFile named; empty for the shipped table.
ZV_COMMON_EXPORT QString tableFile();
// Empty when the table in force can be used; else a text naming the file and what is wrong.
ZV_COMMON_EXPORT QString tableError();
// The table in force: the named file's, or the shipped table when none is named. Throws
// zv::Error with tableError() when a named file cannot be read or is not a table. Read once;
// safe from any thread.
ZV_COMMON_EXPORT QStringList table();
// Forgets the table in force, so the next use reads the file again.
ZV_COMMON_EXPORT void reloadTable();

} // namespace zv::cipher
