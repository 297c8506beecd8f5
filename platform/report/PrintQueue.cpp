#include "report/PrintQueue.h"

#include <QByteArray>

#include <cups/cups.h>

namespace report {

bool queue_accepts_jobs(const QString& name) {
    // An instance ("queue/instance") prints on its queue.
    const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    if (queue.isEmpty())
        return true;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return true;
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool accepts = !accepting || qstrcmp(accepting, "false") != 0;
    cupsFreeDests(1, dest);
    return accepts;
}

} // namespace report
