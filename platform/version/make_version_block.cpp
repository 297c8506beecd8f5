// Build-time tool: writes a program's version block as a binary file and as a C++ source that
// places the same bytes in the executable's version section.
//
//   make_version_block --out-bin FILE --out-cpp FILE --version 1.2.9.0 --table 040904E4
//                      [Key=Value ...]
#include "VersionResource.h"

#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_version_block: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray as_cpp(const QByteArray& block) {
    QByteArray out = "// Generated at build time: the program's version block.\n"
                     "#if defined(__has_attribute)\n"
                     "#if __has_attribute(retain)\n"
                     "#define LEDGERWICK_KEEP used, retain\n"
                     "#endif\n"
                     "#endif\n"
                     "#ifndef LEDGERWICK_KEEP\n"
                     "#define LEDGERWICK_KEEP used\n"
                     "#endif\n"
                     "__attribute__((section(\"";
    out += version_block_section;
    out += "\"), LEDGERWICK_KEEP, aligned(4)))\nstatic const unsigned char version_block[] = {";
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        out += ' ';
        out += QByteArray::number(quint8(block[i]));
        out += ',';
    }
    out += "\n};\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QString outBin, outCpp, version;
    VersionStringTable table;
    table.lang_codepage = "040904E4";
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromUtf8(argv[i]);
        auto next = [&]() { return i + 1 < argc ? QString::fromUtf8(argv[++i]) : QString(); };
        if (arg == "--out-bin")
            outBin = next();
        else if (arg == "--out-cpp")
            outCpp = next();
        else if (arg == "--version")
            version = next();
        else if (arg == "--table")
            table.lang_codepage = next();
        else if (const qsizetype eq = arg.indexOf('='); eq > 0)
            table.strings.append({arg.left(eq), arg.mid(eq + 1)});
        else {
            std::fprintf(stderr, "make_version_block: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    VersionBlockContent content;
    parse_version_numbers(version, content.file_version);
    parse_version_numbers(version, content.product_version);
    content.tables << table;
    const QByteArray block = build_version_block(content);
    if (!outBin.isEmpty() && !write_file(outBin, block))
        return 1;
    if (!outCpp.isEmpty() && !write_file(outCpp, as_cpp(block)))
        return 1;
    return 0;
}
