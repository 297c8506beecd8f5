#include "OneLineFields.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Accepts every text and puts blanks in place of its line breaks; a line edit takes the text
// its validator hands back, with the cursor where the validator puts it.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const QString fixed = line_breaks_to_blanks(input);
        if (fixed != input) {
            // The cursor moves back by what the CR LF pairs before it lost.
            pos -= int(input.left(pos).count(QStringLiteral("\r\n")));
            input = fixed;
        }
        return Acceptable;
    }
};

bool inside_spin_box(const QLineEdit* edit) {
    for (const QObject* p = edit->parent(); p; p = p->parent())
        if (qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

} // namespace

QString line_breaks_to_blanks(const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    static const QRegularExpression line_break(QStringLiteral("\r\n|\r|\n"));
    QString fixed = text;
    fixed.replace(line_break, QStringLiteral(" "));
    return fixed;
}

void keep_fields_on_one_line(QWidget* window) {
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->validator() && !inside_spin_box(edit))
            edit->setValidator(new OneLineValidator(edit));
    }
}
