#!/usr/bin/env bash
# Starts the CUPS daemon (no systemd here) and makes sure the cups-pdf queue CheckPDF exists,
# writing its PDFs to $LEDGERWICK_PDF_OUT (default /var/spool/ledgerwick-checkpdf). The
# machine's default printer stays as it is: the tests name their queue.
set -euo pipefail
out=${LEDGERWICK_PDF_OUT:-/var/spool/ledgerwick-checkpdf}
mkdir -p "$out" /run/cups
chmod 1777 "$out"

conf=/etc/cups/cups-pdf-CheckPDF.conf
want="Out $out
AnonDirName $out
Label 0
Grp root"
if [ ! -f "$conf" ] || [ "$(cat "$conf")" != "$want" ]; then
    printf '%s\n' "$want" > "$conf"
fi

# The daemon outlives whoever starts it, so it must not keep any of their open files: a
# caller holding the print queue's lock (flock) would otherwise leave it held by cupsd, and
# every later printing test would wait for it forever.
start_cupsd() {
    local fd
    for fd in /proc/self/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    exec setsid /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1
}

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    (start_cupsd) &
    for _ in $(seq 1 100); do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.1
    done
fi
lpstat -r | grep -q "is running" || { echo "cupsd did not start" >&2; exit 1; }

if ! lpstat -p CheckPDF >/dev/null 2>&1; then
    lpadmin -p CheckPDF -E -v cups-pdf:/CheckPDF -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
        -o pdftops-renderer-default=pdftocairo
fi
cupsenable CheckPDF
cupsaccept CheckPDF
