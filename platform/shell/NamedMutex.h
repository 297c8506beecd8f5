#pragma once

#include <QString>

// Stand-in for a named system mutex: an advisory lock file in $XDG_RUNTIME_DIR (else /tmp).
// The result is informational only (a second copy of the program starts all the same), and the
// lock is held until the process exits.
// Returns true when this process now holds the lock.
bool create_named_mutex(const QString& name);
QString named_mutex_path(const QString& name);
