#include "report/PropData.h"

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
            while (ok && pos < b.size() && quint8(b[pos]) != vaNull)
                value(strings, pairs, binary, depth + 1);
            byte();
            return;
        case vaInt8:
            strings.append(QString::number(qint8(byte())));
            return;
        case vaInt16:
            if (need(2)) {
                strings.append(QString::number(qFromLittleEndian<qint16>(b.constData() + pos)));
                pos += 2;
            }
            return;
        case vaInt32:
            strings.append(QString::number(int32()));
            return;
        case vaInt64:
            if (need(8)) {
                strings.append(QString::number(qFromLittleEndian<qint64>(b.constData() + pos)));
                pos += 8;
            }
            return;
        case vaExtended:
            need(10);
            pos += 10;
            return;
        case vaSingle:
            need(4);
            pos += 4;
            return;
        case vaCurrency:
        case vaDate:
        case vaDouble:
            need(8);
            pos += 8;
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
        case vaWString: {
            const qint32 n = int32();
            const QByteArray raw = bytes(n * 2);
            QString s(raw.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
            strings.append(s);
            return;
        }
        case vaBinary: {
            const QByteArray data = bytes(int32());
            if (binary)
                *binary = data;
            return;
        }
        case vaSet:
            while (ok && pos < b.size()) {
                if (short_string().isEmpty())
                    break;
            }
            return;
        case vaCollection:
            while (ok && pos < b.size() && quint8(b[pos]) != vaNull) {
                const quint8 marker = quint8(b[pos]);
                if (marker == vaInt8 || marker == vaInt16 || marker == vaInt32) {
                    QStringList ignored;
                    value(ignored, pairs, nullptr, depth + 1);
                }
                if (byte() != vaList) {
                    ok = false;
                    return;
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
            }
            byte();
            return;
        default:
            ok = false;
        }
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

QImage image_from_signature(const QByteArray& data) {
    struct Sig {
        const char* magic;
        int len;
    };
    static const Sig sigs[] = {{"\x89PNG", 4}, {"\xFF\xD8\xFF", 3}, {"BM", 2}};
    for (const Sig& s : sigs) {
        qsizetype at = data.indexOf(QByteArray(s.magic, s.len));
        while (at >= 0) {
            QImage img;
            if (img.loadFromData(data.mid(at)))
                return img;
            at = data.indexOf(QByteArray(s.magic, s.len), at + 1);
        }
    }
    return {};
}

QImage image_from_graphic(const QByteArray& data) {
    // A class name as a short string, then the image (4-byte length first, except for PNG).
    Reader r{data};
    const QString cls = r.short_string();
    if (r.ok && !cls.isEmpty()) {
        const QByteArray rest = data.mid(r.pos);
        QImage img;
        if (!cls.contains(QLatin1String("PNG"), Qt::CaseInsensitive) && rest.size() >= 4) {
            const qint32 n = qFromLittleEndian<qint32>(rest.constData());
            if (n > 0 && n <= rest.size() - 4 && img.loadFromData(rest.mid(4, n)))
                return img;
        }
        if (img.loadFromData(rest))
            return img;
    }
    return image_from_signature(data);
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
            for (qsizetype i = 0; i + 1 < strings.size(); i += 2)
                result.append({strings[i], strings[i + 1]});
            if (strings.size() % 2)
                result.append({strings.last(), QString()});
        }
        return false;
    });
    return result;
}

QImage read_propdata_picture(const QString& hex) {
    const QByteArray data = from_hex(hex);
    QImage found;
    const bool ok = for_each_property(data, [&](const QString& name, Reader& r) {
        QStringList strings;
        QList<NameValue> pairs;
        QByteArray binary;
        r.value(strings, pairs, &binary);
        if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0 && !binary.isEmpty()) {
            found = image_from_graphic(binary);
            return false;
        }
        return r.ok;
    });
    if (found.isNull() || !ok)
        return found.isNull() ? image_from_signature(data) : found;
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
        put_string(out, v.first);
        put_string(out, v.second);
    }
    out.append(char(vaNull));
    return QString::fromLatin1(out.toHex().toUpper());
}

} // namespace report
