#include "ini/IniFile.h"

#include "files/SaveFile.h"
#include "text/TextDecoding.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const QByteArray utf8_bom("\xEF\xBB\xBF");

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

char16_t ascii_lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

QString ascii_lower(const QString& name) {
    QString lower = name;
    for (QChar& c : lower)
        c = QChar(ascii_lower(c.unicode()));
    return lower;
}

// Names as the program sees them: the bytes decoded the one way every name and value of the
// file is decoded (UTF-8, other bytes as Windows-1252), so a name that is listed can be read.
QString decode_text(const QByteArray& bytes) {
    return text::decode_lenient(bytes);
}

// ASCII letters without regard to case, every other character exactly.
bool same_name(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i].unicode()) != ascii_lower(b[i].unicode()))
            return false;
    }
    return true;
}

QByteArray trim_blanks(const QByteArray& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && is_blank(text[start]))
        ++start;
    while (end > start && is_blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool has_line_break(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Quotes a value when reading would otherwise change it (see the header).
QByteArray encode_value(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    if (bytes.isEmpty())
        return bytes;
    const bool blank_edge = is_blank(bytes.front()) || is_blank(bytes.back());
    const bool quoted = bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"';
    if (blank_edge || quoted)
        return '"' + bytes + '"';
    return bytes;
}

QString decode_value(const QByteArray& raw) {
    QByteArray bytes = trim_blanks(raw);
    if (bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"')
        bytes = bytes.mid(1, bytes.size() - 2);
    return decode_text(bytes);
}

struct Line {
    enum Kind { Other, Section, Key };

    QByteArray text; // without its line end
    QByteArray end;  // "\n", "\r\n", or for the last line "\r" or nothing
    Kind kind = Other;
    QString name;              // section or key name, decoded
    qsizetype value_start = 0; // keys: where the value begins (after "=" and its blanks)
};

void classify(Line& line) {
    const QByteArray& t = line.text;
    qsizetype i = 0;
    while (i < t.size() && is_blank(t[i]))
        ++i;
    if (i == t.size() || t[i] == ';')
        return;
    if (t[i] == '[') {
        const qsizetype close = t.lastIndexOf(']');
        if (close > i) {
            line.kind = Line::Section;
            line.name = decode_text(QByteArray::fromRawData(t.constData() + i + 1, close - i - 1));
        }
        return;
    }
    const qsizetype eq = t.indexOf('=', i);
    if (eq < 0)
        return;
    qsizetype key_end = eq;
    while (key_end > i && is_blank(t[key_end - 1]))
        --key_end;
    if (key_end == i)
        return;
    line.kind = Line::Key;
    // Every line of a large file passes here at every call: the name is decoded from the
    // line's own bytes, without copying them first.
    line.name = decode_text(QByteArray::fromRawData(t.constData() + i, key_end - i));
    qsizetype v = eq + 1;
    while (v < t.size() && is_blank(t[v]))
        ++v;
    line.value_start = v;
}

// The file as lines, with enough of each line parsed to find sections and keys.
struct Document {
    QByteArray bom;
    std::vector<Line> lines;

    // Where a section's block ends: the next section line or the end of the file.
    qsizetype block_end(qsizetype header) const {
        qsizetype i = header + 1;
        while (i < qsizetype(lines.size()) && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    qsizetype find_section(const QString& name) const {
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
            if (lines[i].kind == Line::Section && same_name(lines[i].name, name))
                return i;
        }
        return -1;
    }

    qsizetype find_key(qsizetype header, const QString& key) const {
        const qsizetype end = block_end(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && same_name(lines[i].name, key))
                return i;
        }
        return -1;
    }

    const Line* find_value(const QString& section, const QString& key) const {
        const qsizetype header = find_section(section);
        if (header < 0)
            return nullptr;
        const qsizetype k = find_key(header, key);
        return k < 0 ? nullptr : &lines[k];
    }

    // The file's own line end for the lines a write adds.
    QByteArray newline() const {
        for (const Line& line : lines) {
            if (line.end == "\n" || line.end == "\r\n")
                return line.end;
        }
        return "\n";
    }

    void insert_line(qsizetype at, const QByteArray& text) {
        // A line that gets a successor needs a whole line end; a lone carriage return that
        // ended the file becomes the start of one, so none of its bytes is lost.
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = newline();
        else if (at > 0 && lines[at - 1].end == "\r")
            lines[at - 1].end = "\r\n";
        Line line;
        line.text = text;
        line.end = newline();
        classify(line);
        lines.insert(lines.begin() + at, line);
    }

    QByteArray to_bytes() const {
        QByteArray out = bom;
        for (const Line& line : lines)
            out += line.text + line.end;
        return out;
    }
};

Document parse(const QByteArray& content) {
    Document doc;
    qsizetype pos = 0;
    if (content.startsWith(utf8_bom)) {
        doc.bom = utf8_bom;
        pos = utf8_bom.size();
    }
    // A payee file holds thousands of lines and is parsed at every call: no regrowth, and line
    // ends that share static data instead of allocating each.
    doc.lines.reserve(size_t(content.count('\n') + 1));
    while (pos < content.size()) {
        const qsizetype nl = content.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = content.mid(pos);
            pos = content.size();
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.end = QByteArrayLiteral("\r");
            }
        } else {
            line.text = content.mid(pos, nl - pos);
            line.end = QByteArrayLiteral("\n");
            pos = nl + 1;
        }
        if (line.end == "\n" && line.text.endsWith('\r')) {
            line.text.chop(1);
            line.end = QByteArrayLiteral("\r\n");
        }
        classify(line);
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

using SharedDocument = std::shared_ptr<const Document>;

// A document is a function of the file's bytes alone, so the document of a file's last content
// is kept and given again when the next call reads identical bytes. Every call still reads the
// file; only the parsing of bytes seen before is saved (a payee file of thousands of lines is
// read by several calls in a row, as the program starts or changes account). One document a
// file, for the last few files, so a file that keeps changing holds one parsed copy.
SharedDocument parsed(const QString& path, const QByteArray& content) {
    if (content.isEmpty())
        return std::make_shared<const Document>();
    struct Kept {
        QString path;
        QByteArray content;
        SharedDocument doc;
    };
    static std::mutex mutex;
    static std::array<Kept, 4> kept; // the file read last first
    const auto keep_first = [](auto it) { std::rotate(kept.begin(), it, it + 1); };
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto it = std::find_if(kept.begin(), kept.end(),
                                     [&path](const Kept& k) { return k.doc && k.path == path; });
        if (it != kept.end() && it->content == content) {
            keep_first(it);
            return kept.front().doc;
        }
    }
    auto doc = std::make_shared<const Document>(parse(content));
    const std::lock_guard<std::mutex> lock(mutex);
    auto slot = std::find_if(kept.begin(), kept.end(),
                             [&path](const Kept& k) { return k.doc && k.path == path; });
    if (slot == kept.end())
        slot = kept.end() - 1;
    keep_first(slot);
    kept.front() = {path, content, doc};
    return doc;
}

enum class Purpose { Read, Write };

// A missing file is an empty document. An existing file that cannot be read is empty for
// reading, but a write must not replace it with a file that lost everything else.
// An open batch's pending content stands in for the file.
SharedDocument load(const QString& path, const std::optional<QByteArray>& pending,
                    Purpose purpose) {
    if (pending)
        return parsed(path, *pending);
    QFile file(path);
    if (!file.exists())
        return parsed(path, {});
    if (!file.open(QIODevice::ReadOnly)) {
        if (purpose == Purpose::Write)
            throw IniFileError(path, file.errorString());
        return parsed(path, {});
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (purpose == Purpose::Write)
            throw IniFileError(path, file.errorString());
        return parsed(path, {});
    }
    return parsed(path, content);
}

// A copy to change for a write; the kept document stays as its bytes are.
Document load_for_write(const QString& path, const std::optional<QByteArray>& pending) {
    return *load(path, pending, Purpose::Write);
}

void save(const QString& path, const QByteArray& bytes) {
    files::SaveFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw IniFileError(path, file.error_text());
}

void check_names(const QString& path, const QString& section, const QString& key) {
    if (has_line_break(section))
        throw IniFileError(path, "a section name cannot hold a line break");
    const QByteArray k = key.toUtf8();
    if (k.isEmpty())
        throw IniFileError(path, "a key cannot be empty");
    if (has_line_break(key) || k.contains('=') || k.front() == '[' || k.front() == ';' ||
        is_blank(k.front()) || is_blank(k.back()))
        throw IniFileError(path, QString("\"%1\" cannot be used as a key").arg(key));
}

// Decimal with an optional sign, or "0x" and hex digits; nothing else, and only what fits.
bool parse_integer(const QString& text, int& result) {
    const QByteArray t = trim_blanks(text.toUtf8());
    qsizetype i = 0;
    bool negative = false;
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size())
        return false;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * base + digit;
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return false;
    result = int(value);
    return true;
}

QStringList section_names_of(const Document& doc) {
    QSet<QString> seen;
    QStringList names;
    for (const Line& line : doc.lines) {
        if (line.kind != Line::Section)
            continue;
        const QString folded = ascii_lower(line.name);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        names << line.name;
    }
    return names;
}

// The keys of a section in file order, each once, spelt as in the file.
QStringList section_keys_of(const Document& doc, const QString& section) {
    QStringList keys;
    const qsizetype header = doc.find_section(section);
    if (header < 0)
        return keys;
    const qsizetype end = doc.block_end(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == Line::Key && doc.find_key(header, line.name) == i)
            keys << line.name;
    }
    return keys;
}

} // namespace

IniFileError::IniFileError(const QString& path, const QString& reason)
    : std::runtime_error((reason.isEmpty() ? QString("Unable to write to %1").arg(path)
                                           : QString("Unable to write to %1: %2").arg(path, reason))
                             .toStdString()),
      m_path(path) {}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read_string(const QString& section, const QString& key,
                             const QString& default_value) const {
    const SharedDocument shared = load(m_path, m_pending, Purpose::Read);
    const Document& doc = *shared;
    const Line* line = doc.find_value(section, key);
    if (!line)
        return default_value;
    return decode_value(line->text.mid(line->value_start));
}

int IniFile::read_integer(const QString& section, const QString& key, int default_value) const {
    const SharedDocument shared = load(m_path, m_pending, Purpose::Read);
    const Document& doc = *shared;
    const Line* line = doc.find_value(section, key);
    return line ? integer_value(decode_value(line->text.mid(line->value_start)), default_value)
                : default_value;
}

bool IniFile::read_bool(const QString& section, const QString& key, bool default_value) const {
    return read_integer(section, key, default_value ? 1 : 0) != 0;
}

bool IniFile::value_exists(const QString& section, const QString& key) const {
    return load(m_path, m_pending, Purpose::Read)->find_value(section, key) != nullptr;
}

void IniFile::write_string(const QString& section, const QString& key, const QString& value) {
    check_names(m_path, section, key);
    if (has_line_break(value))
        throw IniFileError(m_path, QString("the value of \"%1\" holds a line break").arg(key));

    Document doc = load_for_write(m_path, m_pending);
    const QByteArray section_bytes = section.toUtf8();
    const QByteArray key_bytes = key.toUtf8();
    const QByteArray value_bytes = encode_value(value);
    const qsizetype header = doc.find_section(section);
    if (header < 0) {
        doc.insert_line(qsizetype(doc.lines.size()), '[' + section_bytes + ']');
        doc.insert_line(qsizetype(doc.lines.size()), key_bytes + '=' + value_bytes);
    } else if (const qsizetype k = doc.find_key(header, key); k >= 0) {
        Line& line = doc.lines[k];
        line.text = line.text.left(line.value_start) + value_bytes;
    } else {
        // After the section's last non-blank line, so blank lines that part it from the next
        // section stay where they are.
        qsizetype last = doc.block_end(header) - 1;
        while (last > header && trim_blanks(doc.lines[last].text).isEmpty())
            --last;
        doc.insert_line(last + 1, key_bytes + '=' + value_bytes);
    }
    store(doc.to_bytes());
}

void IniFile::write_integer(const QString& section, const QString& key, int value) {
    write_string(section, key, QString::number(value));
}

void IniFile::write_bool(const QString& section, const QString& key, bool value) {
    write_string(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::section_names() const {
    return section_names_of(*load(m_path, m_pending, Purpose::Read));
}

QStringList IniFile::section_names(const QString& section, const QString& key,
                                   QString& value) const {
    const SharedDocument shared = load(m_path, m_pending, Purpose::Read);
    const Document& doc = *shared;
    const Line* line = doc.find_value(section, key);
    value = line ? decode_value(line->text.mid(line->value_start)) : QString();
    return section_names_of(doc);
}

int IniFile::integer_value(const QString& text, int default_value) {
    int value = 0;
    return parse_integer(text, value) ? value : default_value;
}

QStringList IniFile::section_keys(const QString& section) const {
    return section_keys_of(*load(m_path, m_pending, Purpose::Read), section);
}

QList<IniFile::Section> IniFile::read_sections() const {
    const SharedDocument shared = load(m_path, m_pending, Purpose::Read);
    const Document& doc = *shared;
    // One walk through the lines: a lookup per section would make a file of a few thousand
    // payees cost millions of name comparisons.
    QList<Section> sections;
    QSet<QString> seen_sections;
    for (qsizetype header = 0; header < qsizetype(doc.lines.size()); ++header) {
        const Line& head = doc.lines[header];
        if (head.kind != Line::Section)
            continue;
        const QString folded = ascii_lower(head.name);
        if (seen_sections.contains(folded))
            continue; // a later copy of a section is never read
        seen_sections.insert(folded);
        Section section{head.name, {}, {}};
        QSet<QString> seen_keys;
        const qsizetype end = doc.block_end(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line& line = doc.lines[i];
            if (line.kind != Line::Key || seen_keys.contains(ascii_lower(line.name)))
                continue;
            seen_keys.insert(ascii_lower(line.name));
            section.keys << line.name;
            section.values << decode_value(line.text.mid(line.value_start));
        }
        sections << section;
    }
    return sections;
}

bool IniFile::section_exists(const QString& section) const {
    return load(m_path, m_pending, Purpose::Read)->find_section(section) >= 0;
}

void IniFile::erase_section(const QString& section) {
    if (!m_pending && !QFileInfo::exists(m_path))
        return;
    Document doc = load_for_write(m_path, m_pending);
    const QString& name = section;
    bool erased = false;
    for (qsizetype header = doc.find_section(name); header >= 0; header = doc.find_section(name)) {
        doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + doc.block_end(header));
        erased = true;
    }
    if (erased)
        store(doc.to_bytes());
}

void IniFile::store(const QByteArray& content) {
    if (m_batching)
        m_pending = content;
    else
        save(m_path, content);
}

void IniFile::begin_batch() {
    m_batching = true;
    m_pending.reset();
}

void IniFile::commit() {
    const std::optional<QByteArray> content = std::move(m_pending);
    m_batching = false;
    m_pending.reset();
    if (content)
        save(m_path, *content);
}

QStringList IniFile::read_strings(const QString& section, const QStringList& keys,
                                  const QStringList& defaults) const {
    const SharedDocument shared = load(m_path, m_pending, Purpose::Read);
    const Document& doc = *shared;
    QStringList values;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Line* line = doc.find_value(section, keys[i]);
        values << (line ? decode_value(line->text.mid(line->value_start)) : defaults.value(i));
    }
    return values;
}
