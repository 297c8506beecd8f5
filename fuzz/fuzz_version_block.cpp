// The version-block reader on any file: it reads nothing outside the bytes, and a block it
// finds lies inside them and answers every look-up without crashing.

#include "FuzzSupport.h"

#include "version/VersionResource.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so any read past it is one the sanitizer sees.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> block = find_version_block(bytes);
    if (!block)
        return 0;
    fuzz::check(block->size() <= bytes.size(), "the block is no larger than the file");
    fuzz::check(bytes.contains(*block), "the block is part of the file");
    const QByteArray exact(block->constData(), block->size());
    for (const char* path : {"StringFileInfo/040904E4/ProductName", "StringFileInfo",
                             "VarFileInfo/Translation", "StringFileInfo\\040904B0\\FileVersion"})
        version_block_string(exact, QString::fromLatin1(path));
    return 0;
}
