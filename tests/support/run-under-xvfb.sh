#!/bin/sh
# Runs a test program with the xcb platform on a virtual X server of its own (xvfb-run -a), for
# tests that read what the X server holds. Exits 77, the test's skip code, only where no X
# server can start here; everything else is the test's own result.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is not installed, so no X server can start"
    exit 77
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
    echo "SKIP: Xvfb cannot start here"
    exit 77
fi
# No session bus: given a display and no bus address, the toolkit's D-Bus client looks for a bus
# of that display and, finding none, leaks a buffer (which the sanitizer build rejects); nothing
# a test checks needs a bus.
DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
