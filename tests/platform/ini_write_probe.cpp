// Makes one INI write and prints "ok" or the error text. The INI test runs it as another user
// so that file permissions are enforced even when the tests run as root.
#include "ini/IniFile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    try {
        IniFile(QString::fromLocal8Bit(argv[1]))
            .write_string(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]));
        std::fputs("ok", stdout);
    } catch (const IniFileError& e) {
        std::fputs(e.what(), stdout);
    }
    return 0;
}
