#include "VersionResource.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr char root_key[] = "VS_VERSION_INFO";
constexpr quint32 fixed_info_signature = 0xFEEF04BD;
constexpr int fixed_info_size = 52;
constexpr int node_header = 6;

qsizetype align4(qsizetype n) {
    return (n + 3) & ~qsizetype(3);
}

void pad4(QByteArray& out) {
    while (out.size() % 4)
        out.append('\0');
}

void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

void put_text(QByteArray& out, const QString& text) {
    for (QChar c : text)
        put16(out, c.unicode());
    put16(out, 0);
}

// One node with its value and already built children.
QByteArray node(const QString& key, const QByteArray& value, quint16 valueLength, quint16 type,
                const QByteArray& children = {}) {
    QByteArray out(node_header, '\0');
    put_text(out, key);
    pad4(out);
    out.append(value);
    if (!children.isEmpty()) {
        pad4(out);
        out.append(children);
    }
    const quint16 length = quint16(out.size());
    out[0] = char(length & 0xFF);
    out[1] = char(length >> 8);
    out[2] = char(valueLength & 0xFF);
    out[3] = char(valueLength >> 8);
    out[4] = char(type & 0xFF);
    out[5] = char(type >> 8);
    return out;
}

// Appends a node to a run of sibling nodes, each starting on a 32-bit boundary.
void append_child(QByteArray& siblings, const QByteArray& child) {
    pad4(siblings);
    siblings.append(child);
}

quint16 get16(const QByteArray& d, qsizetype at) {
    return quint16(quint8(d[at])) | quint16(quint8(d[at + 1])) << 8;
}

quint32 get32(const QByteArray& d, qsizetype at) {
    return quint32(get16(d, at)) | quint32(get16(d, at + 2)) << 16;
}

struct Node {
    qsizetype start = 0;
    qsizetype end = 0; // one past the node's last byte
    quint16 value_length = 0;
    quint16 type = 0;
    QString key;
    qsizetype value_at = 0;
    qsizetype children_at = 0;
};

// Reads the node at `at`, which must lie wholly before `limit` (itself within the data).
std::optional<Node> parse_node(const QByteArray& d, qsizetype at, qsizetype limit) {
    if (at < 0 || limit > d.size() || at + node_header > limit)
        return std::nullopt;
    Node n;
    n.start = at;
    const quint16 length = get16(d, at);
    if (length < node_header || at + length > limit)
        return std::nullopt;
    n.end = at + length;
    n.value_length = get16(d, at + 2);
    n.type = get16(d, at + 4);
    qsizetype p = at + node_header;
    bool terminated = false;
    while (p + 2 <= n.end) {
        const quint16 c = get16(d, p);
        p += 2;
        if (c == 0) {
            terminated = true;
            break;
        }
        n.key.append(QChar(c));
    }
    if (!terminated)
        return std::nullopt;
    n.value_at = std::min(align4(p), n.end);
    const qsizetype valueBytes = n.type == 1 ? qsizetype(n.value_length) * 2 : n.value_length;
    n.children_at = std::min(align4(n.value_at + valueBytes), n.end);
    return n;
}

QList<Node> children_of(const QByteArray& d, const Node& parent) {
    QList<Node> out;
    qsizetype p = parent.children_at;
    while (p + node_header <= parent.end) {
        const auto child = parse_node(d, p, parent.end);
        if (!child)
            break; // a child that overruns its parent ends the list
        out << *child;
        p = align4(child->end);
    }
    return out;
}

QString text_value(const QByteArray& d, const Node& n) {
    QString out;
    if (n.value_length == 0)
        return out;
    for (qsizetype p = n.value_at; p + 2 <= n.end; p += 2) {
        const quint16 c = get16(d, p);
        if (c == 0)
            break;
        out.append(QChar(c));
    }
    return out;
}

// A root node at `at` that holds a plausible version block; its length in bytes or 0.
qsizetype root_block_length(const QByteArray& d, qsizetype at, qsizetype limit) {
    const auto root = parse_node(d, at, limit);
    if (!root || root->key != QLatin1String(root_key))
        return 0;
    if (root->value_length != 0) {
        if (root->value_length < fixed_info_size || root->value_at + fixed_info_size > root->end ||
            get32(d, root->value_at) != fixed_info_signature)
            return 0;
    }
    return root->end - root->start;
}

// ELF section data by name; no value when the file is not a well-formed ELF file or has no
// such section. Handles both classes and both byte orders.
struct ElfReader {
    const QByteArray& d;
    bool big = false;

    quint64 get(qsizetype at, int size) const {
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 b = quint8(d[at + i]);
            v |= big ? b << (8 * (size - 1 - i)) : b << (8 * i);
        }
        return v;
    }
    bool fits(quint64 at, quint64 size) const {
        return at <= quint64(d.size()) && size <= quint64(d.size()) - at;
    }
};

bool is_elf(const QByteArray& d) {
    return d.size() >= 16 && d.startsWith("\x7F"
                                          "ELF");
}

std::optional<QByteArray> elf_section(const QByteArray& d, const char* wanted) {
    const int cls = quint8(d[4]);
    const int order = quint8(d[5]);
    if ((cls != 1 && cls != 2) || (order != 1 && order != 2))
        return std::nullopt;
    const bool wide = cls == 2;
    ElfReader r{d, order == 2};
    const qsizetype headerSize = wide ? 64 : 52;
    if (d.size() < headerSize)
        return std::nullopt;
    const quint64 shoff = wide ? r.get(0x28, 8) : r.get(0x20, 4);
    const quint64 shentsize = r.get(wide ? 0x3A : 0x2E, 2);
    const quint64 shnum = r.get(wide ? 0x3C : 0x30, 2);
    const quint64 shstrndx = r.get(wide ? 0x3E : 0x32, 2);
    const quint64 minEntry = wide ? 64 : 40;
    if (shoff == 0 || shnum == 0 || shentsize < minEntry || shstrndx >= shnum ||
        !r.fits(shoff, shnum * shentsize))
        return std::nullopt;

    struct Section {
        quint32 name;
        quint32 type;
        quint64 offset;
        quint64 size;
    };
    auto section = [&](quint64 i) {
        const qsizetype at = qsizetype(shoff + i * shentsize);
        Section s;
        s.name = quint32(r.get(at, 4));
        s.type = quint32(r.get(at + 4, 4));
        s.offset = wide ? r.get(at + 0x18, 8) : r.get(at + 0x10, 4);
        s.size = wide ? r.get(at + 0x20, 8) : r.get(at + 0x14, 4);
        return s;
    };
    constexpr quint32 nobits = 8;
    const Section names = section(shstrndx);
    if (names.type == nobits || !r.fits(names.offset, names.size))
        return std::nullopt;
    const QByteArray wantedName(wanted);
    for (quint64 i = 0; i < shnum; ++i) {
        const Section s = section(i);
        if (s.name >= names.size)
            continue;
        const qsizetype nameAt = qsizetype(names.offset + s.name);
        const qsizetype nameEnd = qsizetype(names.offset + names.size);
        const qsizetype zero = d.indexOf('\0', nameAt);
        if (zero < 0 || zero >= nameEnd)
            continue;
        if (d.mid(nameAt, zero - nameAt) != wantedName)
            continue;
        if (s.type == nobits || !r.fits(s.offset, s.size))
            return std::nullopt;
        return d.mid(qsizetype(s.offset), qsizetype(s.size));
    }
    return std::nullopt;
}

} // namespace

QByteArray build_version_block(const VersionBlockContent& content) {
    QByteArray fixed;
    auto packed = [](const quint16(&v)[4], int hi) {
        return quint32(v[hi]) << 16 | quint32(v[hi + 1]);
    };
    put32(fixed, fixed_info_signature);
    put32(fixed, 0x00010000); // structure version 1.0
    put32(fixed, packed(content.file_version, 0));
    put32(fixed, packed(content.file_version, 2));
    put32(fixed, packed(content.product_version, 0));
    put32(fixed, packed(content.product_version, 2));
    put32(fixed, 0x3F);       // flags mask
    put32(fixed, 0);          // flags
    put32(fixed, 0x00040004); // 32-bit Windows
    put32(fixed, 1);          // an application
    put32(fixed, 0);          // subtype
    put32(fixed, 0);          // date, high
    put32(fixed, 0);          // date, low

    QByteArray tables;
    QByteArray translations;
    for (const VersionStringTable& table : content.tables) {
        QByteArray strings;
        for (const auto& [key, value] : table.strings) {
            QByteArray text;
            put_text(text, value);
            append_child(strings, node(key, text, quint16(value.size() + 1), 1));
        }
        append_child(tables, node(table.lang_codepage, {}, 0, 1, strings));
        bool ok = false;
        const quint32 lc = table.lang_codepage.toUInt(&ok, 16);
        if (ok) {
            put16(translations, quint16(lc >> 16));
            put16(translations, quint16(lc & 0xFFFF));
        }
    }
    QByteArray children;
    append_child(children, node("StringFileInfo", {}, 0, 1, tables));
    const QByteArray var = node("Translation", translations, quint16(translations.size()), 0);
    append_child(children, node("VarFileInfo", {}, 0, 1, var));
    return node(root_key, fixed, fixed_info_size, 0, children);
}

void parse_version_numbers(const QString& text, quint16 (&numbers)[4]) {
    const QStringList parts = text.split('.');
    for (int i = 0; i < 4; ++i)
        numbers[i] = i < parts.size() ? quint16(parts[i].toUInt()) : 0;
}

std::optional<QByteArray> find_version_block(const QByteArray& file) {
    if (is_elf(file)) {
        const auto section = elf_section(file, version_block_section);
        if (!section)
            return std::nullopt;
        const qsizetype length = root_block_length(*section, 0, section->size());
        if (length == 0)
            return std::nullopt;
        return section->left(length);
    }
    // The key as it stands in the file, in UTF-16 with its terminating zero.
    QByteArray key;
    put_text(key, QString::fromLatin1(root_key));
    for (qsizetype at = file.indexOf(key); at >= 0; at = file.indexOf(key, at + 1)) {
        const qsizetype start = at - node_header;
        if (start < 0)
            continue;
        // Padding inside the block counts from its own start, wherever it sits in the file. A
        // view, not a copy: a file full of signatures must not cost a copy of its rest each.
        const QByteArray candidate =
            QByteArray::fromRawData(file.constData() + start, file.size() - start);
        if (const qsizetype length = root_block_length(candidate, 0, candidate.size()))
            return QByteArray(candidate.constData(), length);
    }
    return std::nullopt;
}

std::optional<QByteArray> read_version_block(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A program file is large and its block small: mapped, the file costs only the pages the
    // search touches (for ELF, the headers and the block's own section), not a read of it all.
    const qint64 size = f.size();
    if (uchar* mapped = size > 0 ? f.map(0, size) : nullptr) {
        const auto block = find_version_block(
            QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)));
        if (!block)
            return std::nullopt;
        // A copy of its own: the mapping ends with the file.
        return QByteArray(block->constData(), block->size());
    }
    return find_version_block(f.readAll());
}

std::optional<QString> version_block_string(const QByteArray& block, const QString& sub_block) {
    auto current = parse_node(block, 0, block.size());
    if (!current)
        return std::nullopt;
    const QStringList path = QString(sub_block).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    for (const QString& key : path) {
        std::optional<Node> found;
        for (const Node& child : children_of(block, *current)) {
            if (child.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = child;
                break;
            }
        }
        if (!found)
            return std::nullopt;
        current = found;
    }
    if (path.isEmpty() || current->type != 1)
        return std::nullopt;
    return text_value(block, *current);
}
