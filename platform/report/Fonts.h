#pragma once

// Fonts the engine brings along, and the check for fonts a template names that the machine
// lacks.

#include <QString>
#include <QStringList>

namespace report {

// The family of the bundled MICR E-13B font (digits, and the transit, amount, on-us and dash
// symbols on A, B, C and D).
inline constexpr char kMicrFamily[] = "MICR E13B";

// Makes the bundled fonts known to Qt's font database (once; later calls do nothing). Needs a
// QGuiApplication; without one it returns false.
bool register_bundled_fonts();

// What a template's font family prints in on this machine: the family itself when it is
// installed (or bundled), else the family Qt substitutes for it.
QString resolved_font_family(const QString& family);

// One line for each family of `families` the machine lacks, naming the family used instead,
// e.g. `font "Arial" is not installed; "Liberation Sans" is used instead`.
QStringList missing_font_notes(const QStringList& families);

} // namespace report
