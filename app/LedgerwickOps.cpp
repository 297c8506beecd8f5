// The operations of the check-printing application. The unit's one header is LedgerwickOps.h;
// its implementation is split by topic into LedgerwickOps_<topic>.cpp. This file holds what
// every topic shares.
#include "LedgerwickOps.h"

LedgerwickError::LedgerwickError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString LedgerwickError::message() const {
    return QString::fromUtf8(what());
}

bool is_ascii_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
