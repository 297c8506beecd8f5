// The INI engine on any file: every section and key it lists reads back under that name, and
// a write reads back exactly and changes no other value.

#include "FuzzSupport.h"

#include "ini/IniFile.h"

#include <QMap>

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

const QString kMissing = QStringLiteral("\x01missing");

// Every listed key's value, keyed by section and key name as listed, from one reading of the
// file: a payee file of a few thousand sections is checked as fast as a small one. The first
// and last section's keys are looked up one by one too, as the program reads them.
Values all_values(const IniFile& ini) {
    Values values;
    const QList<IniFile::Section> sections = ini.read_sections();
    fuzz::check(sections.size() == ini.section_names().size(), "every section is read");
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const IniFile::Section& section = sections[s];
        const bool one_by_one = s == 0 || s == sections.size() - 1;
        if (one_by_one) {
            fuzz::check(ini.section_exists(section.name), "a listed section exists");
            fuzz::check(ini.section_keys(section.name) == section.keys, "a section's keys");
        }
        for (qsizetype k = 0; k < section.keys.size(); ++k) {
            if (one_by_one)
                fuzz::check(ini.read_string(section.name, section.keys[k], kMissing) ==
                                section.values[k],
                            "a listed key reads back");
            values.insert({section.name, section.keys[k]}, section.values[k]);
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

// Writes `value` at section/key and checks that it reads back and nothing else changed;
// `values` holds every value before the write and afterwards every value after it.
void write_and_check(IniFile& ini, const QString& section, const QString& key, const QString& value,
                     Values& values) {
    const Values before = values;
    try {
        ini.write_string(section, key, value);
    } catch (const IniFileError&) {
        fuzz::check(all_values(ini) == before, "a refused write changes nothing");
        return;
    }
    fuzz::check(ini.read_string(section, key, kMissing) == value, "a write reads back");
    values = all_values(ini);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!same_key(it.key(), {section, key}))
            fuzz::check(values.value(it.key(), "\x01gone") == it.value(),
                        "a write changes no other value");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Room for a payee file of a few thousand payees.
    if (size > 1 << 18)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(fuzz::write_scratch("input.ini", bytes));
    Values values = all_values(ini);

    // Values chosen by the input: a plain one, blanks and quotes at the ends, non-ASCII text.
    static const QString choices[] = {
        "1", "", " padded ", "\"quoted\"", QString::fromUtf8("Café"), "a=b;c"};
    const QString value = choices[size % std::size(choices)];
    if (!values.isEmpty()) {
        const auto first = values.firstKey();
        write_and_check(ini, first.first, first.second, value, values);
        write_and_check(ini, first.first, "FuzzNewKey", value, values);
    }
    const QStringList sections = ini.section_names();
    write_and_check(ini, sections.isEmpty() ? QString("Fuzz") : sections.last(), "Last", value,
                    values);
    write_and_check(ini, "Fuzz New Section", "Key", value, values);
    return 0;
}
