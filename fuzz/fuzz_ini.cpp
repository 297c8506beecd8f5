// The INI engine on any file: every section and key it lists reads back under that name, and
// a write reads back exactly and changes no other value.

#include "FuzzSupport.h"

#include "ini/IniFile.h"

#include <QMap>

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

// Every listed key's value, keyed by section and key name as listed.
Values all_values(const IniFile& ini) {
    Values values;
    for (const QString& section : ini.section_names()) {
        fuzz::check(ini.section_exists(section), "a listed section exists");
        for (const QString& key : ini.section_keys(section)) {
            fuzz::check(ini.value_exists(section, key), "a listed key reads back");
            values.insert({section, key}, ini.read_string(section, key, "\x01missing"));
        }
    }
    return values;
}

// Section names that differ in ASCII case only are one section; the first spelling is the
// one listed, so compare through that.
bool same_key(const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
    auto fold = [](QString s) {
        for (QChar& c : s)
            if (c.unicode() < 128)
                c = c.toLower();
        return s;
    };
    return fold(a.first) == fold(b.first) && fold(a.second) == fold(b.second);
}

// Writes `value` at section/key and checks that it reads back and nothing else changed.
void write_and_check(IniFile& ini, const QString& section, const QString& key,
                     const QString& value) {
    const Values before = all_values(ini);
    try {
        ini.write_string(section, key, value);
    } catch (const IniFileError&) {
        fuzz::check(all_values(ini) == before, "a refused write changes nothing");
        return;
    }
    fuzz::check(ini.read_string(section, key, "\x01missing") == value, "a write reads back");
    const Values after = all_values(ini);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!same_key(it.key(), {section, key}))
            fuzz::check(after.value(it.key(), "\x01gone") == it.value(),
                        "a write changes no other value");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(fuzz::write_scratch("input.ini", bytes));
    const Values values = all_values(ini);

    // Values chosen by the input: a plain one, blanks and quotes at the ends, non-ASCII text.
    static const QString choices[] = {
        "1", "", " padded ", "\"quoted\"", QString::fromUtf8("Café"), "a=b;c"};
    const QString value = choices[size % std::size(choices)];
    if (!values.isEmpty()) {
        const auto first = values.firstKey();
        write_and_check(ini, first.first, first.second, value);
        write_and_check(ini, first.first, "FuzzNewKey", value);
    }
    const QStringList sections = ini.section_names();
    write_and_check(ini, sections.isEmpty() ? QString("Fuzz") : sections.last(), "Last", value);
    write_and_check(ini, "Fuzz New Section", "Key", value);
    return 0;
}
