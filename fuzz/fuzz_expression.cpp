// The expression evaluator on any text: no crash, a result code it documents, and no value
// unless the code says there is one.

#include "FuzzSupport.h"

#include "MCPARSER.h"
#include "text/TextDecoding.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return -1;
    const QString text =
        text::decode_lenient(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    qint16 code = -1;
    const double value = parse_expression(text, code);
    fuzz::check(code == parse_syntax_error || code == parse_value || code == parse_value_mul_div ||
                    code == parse_math_error || code == parse_math_error_mul_div ||
                    code == parse_empty,
                "a documented result code");
    if (code != parse_value && code != parse_value_mul_div)
        fuzz::check(value == 0, "no value without a value code");
    const NumberFormatSettings comma{QChar(','), QChar('.')};
    const NumberFormatSettings point{QChar('.'), QChar(',')};
    evaluate_expression(text, size % 2 ? comma : point);
    return 0;
}
