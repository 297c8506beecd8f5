#include "report/PropData.h"

#include "report/Fr3Xml.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace report {
namespace {

// Delphi's streamed value types.
enum : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

QByteArray from_hex(const QString& hex) {
    QByteArray compact;
    compact.reserve(hex.size());
    for (const QChar c : hex)
        if (c.isLetterOrNumber())
            compact.append(char(c.unicode()));
    if (compact.size() % 2)
        compact.chop(1);
    return QByteArray::fromHex(compact);
}

// A flattened view of a streamed value: the strings it holds, and for collections the
// Name/Value properties of each item.
struct Reader {
    const QByteArray& b;
    qsizetype pos = 0;
    bool ok = true;

    bool need(qsizetype n) {
        if (pos + n > b.size())
            ok = false;
        return ok;
    }
    quint8 byte() { return need(1) ? quint8(b[pos++]) : 0; }
    qint32 int32() {
        if (!need(4))
            return 0;
        const qint32 v = qFromLittleEndian<qint32>(b.constData() + pos);
        pos += 4;
        return v;
    }
    QString short_string() {
        const int n = byte();
        if (!need(n))
            return {};
        const QString s = QString::fromLatin1(b.constData() + pos, n);
        pos += n;
        return s;
    }
    QByteArray bytes(qint32 n) {
        if (n < 0 || !need(n))
            return {};
        const QByteArray r = b.mid(pos, n);
        pos += n;
        return r;
    }

    // Reads one value; strings are appended to `strings`, collection items' Name/Value pairs
    // to `pairs`, binary blocks to `binary`.
    void value(QStringList& strings, QList<NameValue>& pairs, QByteArray* binary, int depth = 0) {
        if (!ok || depth > 16) {
            ok = false;
            return;
        }
        const quint8 t = byte();
        switch (t) {
        case vaNull:
        case vaNil:
        case vaFalse:
        case vaTrue:
            return;
        case vaList:
            list(strings, pairs, binary, depth);
            return;
        case vaInt8:
            strings.append(QString::number(qint8(byte())));
            return;
        case vaInt16:
            little_endian_integer<qint16>(strings);
            return;
        case vaInt32:
            strings.append(QString::number(int32()));
            return;
        case vaInt64:
            little_endian_integer<qint64>(strings);
            return;
        case vaExtended:
            skip(10);
            return;
        case vaSingle:
            skip(4);
            return;
        case vaCurrency:
        case vaDate:
        case vaDouble:
            skip(8);
            return;
        case vaString:
        case vaIdent:
            strings.append(short_string());
            return;
        case vaLString:
            strings.append(QString::fromLatin1(bytes(int32())));
            return;
        case vaUTF8String:
            strings.append(QString::fromUtf8(bytes(int32())));
            return;
        case vaWString:
            wide_string(strings);
            return;
        case vaBinary:
            binary_block(binary);
            return;
        case vaSet:
            skip_set();
            return;
        case vaCollection:
            collection(pairs, depth);
            return;
        default:
            ok = false;
        }
    }

    // Values up to the list's closing null.
    void list(QStringList& strings, QList<NameValue>& pairs, QByteArray* binary, int depth) {
        while (ok && pos < b.size() && quint8(b[pos]) != vaNull)
            value(strings, pairs, binary, depth + 1);
        byte();
    }

    template <typename Integer> void little_endian_integer(QStringList& strings) {
        if (need(sizeof(Integer))) {
            strings.append(QString::number(qFromLittleEndian<Integer>(b.constData() + pos)));
            pos += sizeof(Integer);
        }
    }

    // A value the reader has no use for (floating point, currency, dates).
    void skip(qsizetype n) {
        need(n);
        pos += n;
    }

    void wide_string(QStringList& strings) {
        const qint32 n = int32();
        // The length counts 16-bit units; one that the data cannot hold is damage.
        if (n < 0 || n > (b.size() - pos) / 2) {
            ok = false;
            return;
        }
        const QByteArray raw = bytes(n * 2);
        QString s(raw.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
        strings.append(s);
    }

    void binary_block(QByteArray* binary) {
        const QByteArray data = bytes(int32());
        if (binary)
            *binary = data;
    }

    // The names of a set, up to an empty one.
    void skip_set() {
        while (ok && pos < b.size()) {
            if (short_string().isEmpty())
                break;
        }
    }

    // Items up to the collection's closing null.
    void collection(QList<NameValue>& pairs, int depth) {
        while (ok && pos < b.size() && quint8(b[pos]) != vaNull) {
            if (!collection_item(pairs, depth))
                return;
        }
        byte();
    }

    // One item: an optional index, then its properties up to a null. Of these only Name and
    // Value are kept, as a pair when the item has a name. False when the item is damaged.
    bool collection_item(QList<NameValue>& pairs, int depth) {
        const quint8 marker = quint8(b[pos]);
        if (marker == vaInt8 || marker == vaInt16 || marker == vaInt32) {
            QStringList ignored;
            value(ignored, pairs, nullptr, depth + 1);
        }
        if (byte() != vaList) {
            ok = false;
            return false;
        }
        NameValue item;
        while (ok && pos < b.size() && quint8(b[pos]) != vaNull) {
            const QString prop = short_string();
            QStringList vs;
            value(vs, pairs, nullptr, depth + 1);
            if (prop.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                item.first = vs.value(0);
            else if (prop.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
                item.second = vs.value(0);
        }
        byte();
        if (!item.first.isEmpty())
            pairs.append(item);
        return true;
    }
};

// Walks "name value name value ..." until the data ends; calls back for each property.
template <typename F> bool for_each_property(const QByteArray& data, F&& f) {
    Reader r{data};
    while (r.ok && r.pos < data.size()) {
        const QString name = r.short_string();
        if (name.isEmpty())
            break;
        if (!f(name, r))
            break;
    }
    return r.ok;
}

// Decodes an image file. One whose pixels pass the image reader's allocation limit comes out
// empty: `problem` then says that it is too large, rather than the picture silently missing.
QImage load_image(QByteArrayView data, QString* problem) {
    const QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    QImage img = reader.read();
    if (!img.isNull()) {
        img.detach(); // the buffer's bytes belong to the caller
        return img;
    }
    const double limit = double(QImageReader::allocationLimit()) * 1024 * 1024;
    if (problem && size.isValid() && limit > 0 && double(size.width()) * size.height() * 4 > limit)
        *problem = QStringLiteral("is too large to draw (%1 x %2 pixels)")
                       .arg(size.width())
                       .arg(size.height());
    return {};
}

// A plausible start of an image file at `at`, judged from its header without decoding.
bool looks_like_image(QByteArrayView d, qsizetype at) {
    const QByteArrayView rest = d.sliced(at);
    if (rest.startsWith("\x89PNG\r\n\x1A\n") || rest.startsWith("\xFF\xD8\xFF"))
        return true;
    if (!rest.startsWith("BM") || rest.size() < 18)
        return false;
    // A bitmap file header, then an info header of one of the known sizes.
    const quint32 info = qFromLittleEndian<quint32>(rest.data() + 14);
    const quint32 offset = qFromLittleEndian<quint32>(rest.data() + 10);
    return (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 ||
            info == 124) &&
           offset >= 14 + info && offset <= quint64(rest.size());
}

// Streams whose layout we cannot follow: the image is looked for by its file signature. Each
// candidate is checked by its header first and only a few are decoded, so a stream full of
// signature bytes costs one pass.
QImage image_from_signature(const QByteArray& data, QString* problem) {
    constexpr int kMostTries = 8;
    static const QByteArray sigs[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                      QByteArray("BM", 2)};
    for (const QByteArray& sig : sigs) {
        int tries = 0;
        for (qsizetype at = data.indexOf(sig); at >= 0 && tries < kMostTries;
             at = data.indexOf(sig, at + 1)) {
            if (!looks_like_image(data, at))
                continue;
            ++tries;
            QImage img = load_image(QByteArrayView(data).sliced(at), problem);
            if (!img.isNull() || (problem && !problem->isEmpty()))
                return img;
        }
    }
    return {};
}

QImage image_from_graphic(const QByteArray& data, QString* problem) {
    // A class name as a short string, then the image (4-byte length first, except for PNG).
    Reader r{data};
    const QString cls = r.short_string();
    if (r.ok && !cls.isEmpty()) {
        const QByteArrayView rest = QByteArrayView(data).sliced(std::min(r.pos, data.size()));
        if (!cls.contains(QLatin1String("PNG"), Qt::CaseInsensitive) && rest.size() >= 4) {
            const qint32 n = qFromLittleEndian<qint32>(rest.data());
            if (n > 0 && n <= rest.size() - 4) {
                QImage img = load_image(rest.sliced(4, n), problem);
                if (!img.isNull() || (problem && !problem->isEmpty()))
                    return img;
            }
        }
        QImage img = load_image(rest, problem);
        if (!img.isNull() || (problem && !problem->isEmpty()))
            return img;
    }
    return image_from_signature(data, problem);
}

void put_int32(QByteArray& out, qint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put_short(QByteArray& out, const QString& s) {
    const QByteArray l = s.toLatin1().left(255);
    out.append(char(l.size()));
    out.append(l);
}

void put_string(QByteArray& out, const QString& s) {
    const QByteArray u = s.toUtf8();
    out.append(char(vaUTF8String));
    put_int32(out, qint32(u.size()));
    out.append(u);
}

} // namespace

namespace {

// An item of an old variable list is one string holding its attributes, as an element of the
// current form would: ` Name="PayName" Value="1"`.
std::optional<NameValue> variable_item(const QString& item) {
    const XmlDocument doc = parse_xml("<item " + item.toUtf8() + "/>");
    if (!doc.valid || !doc.root.has_attribute(QStringLiteral("Name")))
        return std::nullopt;
    return NameValue{doc.root.value(QStringLiteral("Name")),
                     doc.root.value(QStringLiteral("Value"))};
}

} // namespace

QList<NameValue> read_propdata_variables(const QString& hex) {
    const QByteArray data = from_hex(hex);
    QList<NameValue> result;
    for_each_property(data, [&](const QString& name, Reader& r) {
        QStringList strings;
        QList<NameValue> pairs;
        r.value(strings, pairs, nullptr);
        if (name.compare(QLatin1String("Variables"), Qt::CaseInsensitive) != 0)
            return r.ok;
        if (!pairs.isEmpty()) {
            result = pairs;
        } else {
            for (const QString& s : strings)
                if (const std::optional<NameValue> item = variable_item(s))
                    result.append(*item);
        }
        return false;
    });
    return result;
}

QImage read_propdata_picture(const QString& hex, QString* problem) {
    const QByteArray data = from_hex(hex);
    QImage found;
    for_each_property(data, [&](const QString& name, Reader& r) {
        QStringList strings;
        QList<NameValue> pairs;
        QByteArray binary;
        r.value(strings, pairs, &binary);
        if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0 && !binary.isEmpty()) {
            found = image_from_graphic(binary, problem);
            return false;
        }
        return r.ok;
    });
    if (found.isNull() && (!problem || problem->isEmpty()))
        return image_from_signature(data, problem);
    return found;
}

QString write_propdata_picture(const QByteArray& image_file, const QString& class_name) {
    QByteArray graphic;
    put_short(graphic, class_name);
    if (!class_name.contains(QLatin1String("PNG"), Qt::CaseInsensitive))
        put_int32(graphic, qint32(image_file.size()));
    graphic.append(image_file);
    QByteArray out;
    put_short(out, QStringLiteral("Data"));
    out.append(char(vaBinary));
    put_int32(out, qint32(graphic.size()));
    out.append(graphic);
    return QString::fromLatin1(out.toHex().toUpper());
}

QString write_propdata_variables(const QList<NameValue>& variables) {
    QByteArray out;
    put_short(out, QStringLiteral("Variables"));
    out.append(char(vaList));
    for (const NameValue& v : variables) {
        XmlNode item;
        item.name = QStringLiteral("item");
        item.attributes.append({QStringLiteral("Name"), v.first});
        if (!v.first.startsWith(QLatin1Char(' ')))
            item.attributes.append({QStringLiteral("Value"), v.second});
        // The element's attributes without "<item" and "/>".
        const QByteArray element = write_xml_element(item);
        put_string(out, QString::fromUtf8(element.mid(5, element.size() - 7)));
    }
    out.append(char(vaNull));
    return QString::fromLatin1(out.toHex().toUpper());
}

} // namespace report
