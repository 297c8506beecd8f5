#pragma once

#include <QString>

namespace report {

// Whether the print system's queue `name` takes new jobs. The toolkit hands a finished job to
// the queue without looking at the answer, so a queue that refuses jobs would swallow a check
// silently; asking first lets the print fail with a reason instead. A queue the print system
// does not report on counts as taking jobs (the toolkit's own checks cover unknown names).
bool queue_accepts_jobs(const QString& name);

} // namespace report
