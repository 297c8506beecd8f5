#pragma once

// One way to read text files whose bytes may not be UTF-8: settings and payee files saved in an
// ANSI code page, templates written by old tools. Valid UTF-8 reads as UTF-8; every byte that is
// not part of a valid UTF-8 sequence reads as Windows-1252. A byte-order mark is kept as the
// character U+FEFF, so a name that starts with one reads back under that same name.

#include <QByteArray>
#include <QString>

namespace text {

QString decode_lenient(const QByteArray& bytes);

} // namespace text
