#pragma once

// What every fuzz target shares: an application object made once (offscreen, its home in a
// temporary folder, never the user's), a scratch folder for files, and a check that stops the
// run with a message when an invariant breaks.

#include <QByteArray>
#include <QString>

namespace fuzz {

// Makes the application once; call from LLVMFuzzerInitialize.
void start_application(int* argc, char*** argv);

// A folder that lives as long as the run.
QString scratch_path(const QString& name);

// Writes the bytes to the scratch file of that name and returns its path.
QString write_scratch(const QString& name, const QByteArray& bytes);

// Stops the run (a crash libFuzzer records with its input) when `ok` is false.
void check(bool ok, const char* what);

} // namespace fuzz
