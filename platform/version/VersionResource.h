#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A program's version block in the Windows version-resource layout: a VS_VERSION_INFO node
// holding the fixed file information, a StringFileInfo node with one string table per
// language and code page (e.g. "040904E4"), and a VarFileInfo translation list.
//
// Every node is: length (16 bits), value length (16 bits), type (16 bits, 1 = text), the key in
// UTF-16 with its terminating zero, padding to 32 bits, the value, padding, then the children.
// All numbers are little-endian.

// The ELF section our executables carry their block in.
inline constexpr char version_block_section[] = ".ledgerwick_version";

struct VersionStringTable {
    QString lang_codepage;                  // eight hexadecimal digits, e.g. "040904E4"
    QList<QPair<QString, QString>> strings; // key and value, in the order written
};

struct VersionBlockContent {
    // Fixed file and product version, four numbers each (major, minor, release, build).
    quint16 file_version[4] = {0, 0, 0, 0};
    quint16 product_version[4] = {0, 0, 0, 0};
    QList<VersionStringTable> tables;
};

// Builds the block bytes.
QByteArray build_version_block(const VersionBlockContent& content);

// Parses "1.2.9.0" (missing parts are 0) into four numbers.
void parse_version_numbers(const QString& text, quint16 (&numbers)[4]);

// Finds the version block in the bytes of a file. An ELF file carries it in the section
// `version_block_section` only; any other file (a Windows program, raw block) is scanned for
// the first well-formed VS_VERSION_INFO node. Nothing is read outside `file`; a block whose
// length runs past the data it sits in counts as no block.
std::optional<QByteArray> find_version_block(const QByteArray& file);

// Reads a file and finds its block; no block when the file cannot be read.
std::optional<QByteArray> read_version_block(const QString& path);

// The text at a sub-block path such as "StringFileInfo/040904E4/CompanyName" ("\" also
// separates). Keys match without regard to ASCII case. No value when a node on the path is
// missing or is not a text node.
std::optional<QString> version_block_string(const QByteArray& block, const QString& sub_block);
