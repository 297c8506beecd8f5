#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A write that could not be made. The text is "Unable to write to <path>: <reason>": the
// system's reason when it refused the write ("No space left on device", "Permission denied"),
// or why the section, key or value cannot be stored. A write never replaces an old file it
// could not read.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString& path, const QString& reason = QString());
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// An INI file with the behaviour of the classic profile-file functions, kept byte for byte
// except for the lines a write changes.
//
// Format:
// - "[name]" opens a section: the name is everything between the first "[" and the last "]"
//   of the line, exactly (blanks included), so any name without a line break reads back as
//   written. Blanks before "[" and after "]" are ignored.
// - "key=value" inside a section: the key is the text before the first "=", the value the text
//   after it; blanks (spaces and tabs) around both are ignored. A value that itself starts or
//   ends with a blank, or starts and ends with a double quote, is written inside double quotes,
//   and one enclosing pair of double quotes is taken off on reading, so every one-line value
//   reads back exactly as written, of any length.
// - A line whose first non-blank character is ";" is a comment. Lines before the first section,
//   comments, blank lines and anything else that is not a key are kept and never read.
// - Section and key names match with ASCII letters compared without regard to case and every
//   other character exactly. When a section appears twice the first one wins (later ones are
//   kept and never read); within a section the first of two equal keys wins.
// - UTF-8; a byte-order mark is accepted and kept. A file saved in an ANSI code page reads
//   too: every byte that is not part of valid UTF-8 is taken as Windows-1252, the same for
//   names and values, for listing and for lookup. CR LF and LF line ends are both read, and a
//   lone CR at the very end; lines a write adds use the file's first line end (LF for a new
//   file). A write changes only its own line: every other line keeps its bytes.
//
// Every call reads the file afresh and every write replaces the whole file at once (written to
// a temporary file in the same folder, then renamed over it), so every call sees the file as it
// is on disk and a crash or full disk leaves the old file whole. Only the parsing is shared:
// bytes identical to those the file held at the call before are not parsed again. Inside a
// batch (begin_batch() to commit()) the object's writes collect in memory and replace the
// file once, at the commit. A file that does not exist reads as empty; the first write creates
// it, never its folder.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value, or the default when the file, the section or the key is missing. A key that is
    // present with an empty value reads as empty.
    QString read_string(const QString& section, const QString& key,
                        const QString& default_value = QString()) const;
    // A decimal integer (optionally signed, or "0x" followed by hex digits) that fits in an int;
    // the default for anything else.
    int read_integer(const QString& section, const QString& key, int default_value) const;
    // Read as an integer: any number other than 0 is true, anything that is not a number gives
    // the default.
    bool read_bool(const QString& section, const QString& key, bool default_value) const;
    bool value_exists(const QString& section, const QString& key) const;

    // Writes a value, creating the file, the section and the key as needed. An existing value
    // is replaced on its own line; a new key goes after the last non-blank line of its section,
    // a new section at the end of the file. Raises IniFileError when the write cannot be made,
    // including a section name, key or value that holds a line break, and a key that is empty,
    // holds "=", starts with "[" or ";", or starts or ends with a blank.
    void write_string(const QString& section, const QString& key, const QString& value);
    // In decimal.
    void write_integer(const QString& section, const QString& key, int value);
    // "1" for true, "0" for false.
    void write_bool(const QString& section, const QString& key, bool value);

    // The names of all sections in file order, each name once, spelt as in the file.
    QStringList section_names() const;
    // The keys of a section in file order, each once, spelt as in the file.
    QStringList section_keys(const QString& section) const;
    // The section names as section_names() gives them and, from the same reading of the file,
    // the value read_string(section, key) gives, into value.
    QStringList section_names(const QString& section, const QString& key, QString& value) const;
    bool section_exists(const QString& section) const;
    // Removes the section with all its keys (every copy of it, so none reappears). Nothing is
    // written when the file holds no such section.
    void erase_section(const QString& section);

    // Every section as section_names() lists it, with its keys as section_keys() gives them and
    // each key's value as read_string() reads it, all from one reading of the file.
    struct Section {
        QString name;
        QStringList keys;
        QStringList values;
    };
    QList<Section> read_sections() const;
    // Several values of one section from one reading of the file: value i is what
    // read_string(section, keys[i], defaults.value(i)) gives. For loads of many keys from a
    // large file, which would otherwise read and parse it once per key.
    QStringList read_strings(const QString& section, const QStringList& keys,
                             const QStringList& defaults = {}) const;
    // A value of read_strings() as read_integer() reads it: the default for anything that is
    // not a number that fits in an int.
    static int integer_value(const QString& text, int default_value);

    // One save of several values: after begin_batch(), writes and erasures change a copy of the
    // file held by this object (its reads see them) and commit() replaces the file once with
    // all of them. An object dropped before commit(), as when a write of the save threw, leaves
    // the file as it was, so a save is in the file whole or not at all.
    void begin_batch();
    // Raises IniFileError when the file cannot be replaced; nothing is written then.
    void commit();

private:
    // Replaces the file, or inside a batch keeps the content for commit().
    void store(const QByteArray& content);

    QString m_path;
    bool m_batching = false;
    std::optional<QByteArray> m_pending; // the batch's file content once it has a write
};
