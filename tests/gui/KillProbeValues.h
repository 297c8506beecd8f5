#pragma once

#include <QMap>
#include <QString>

// What the save probe writes in its round n, shared by the probe and the test that kills it:
// every value that changes from round to round carries n, so a file that holds a mix of two
// rounds shows at once.
namespace kill_probe {

inline const QString kAccount = QStringLiteral("Main");
inline const QString kPayee = QStringLiteral("Kill Test Payee");
inline const QString kPdfName = QStringLiteral("Kill Test.pdf");
inline constexpr int kRowsPerAppend = 3;
inline constexpr int kPdfPages = 12;

// The account's keys as save_account writes them from the controls the probe fills.
inline QMap<QString, QString> account_values(int n) {
    const QString s = QString::number(n);
    return {{"Name", "Account " + s},
            {"NameInfo", "Street " + s + ";"},
            {"BankCode", "B" + s},
            {"RoutingNumber", "R" + s},
            {"BankAccountNumber", "A" + s},
            {"BankInfo", "Bank " + s + ";"},
            {"AccountCheckNumber", QString::number(1000 + n)},
            {"CSVFile", "batch " + s + ".csv"},
            {"Places", QString::number(n % 9)},
            {"UseAsterisk", QString::number(n % 2)},
            {"BatchChecksOnPage", QString::number(1 + n % 4)},
            {"NumBlankChecksOnPage", QString::number(1 + n % 4)}};
}

// Keys every saved account holds besides those above.
inline const QStringList kOtherAccountKeys{"MultiTemplate",     "SingleTemplate",
                                           "BatchTemplate",     "Payee",
                                           "UseSingleDatabase", "UseBatchDatabase"};

inline QMap<QString, QString> settings_values(int n) {
    return {{"ExportFile", "export " + QString::number(n) + ".csv"},
            {"PrintDialog", QString::number(n % 2)},
            {"DateFormat", QString::number(1 + n % 3)}};
}

inline QMap<QString, QString> payee_values(int n) {
    return {{"Amount", QString::number(n) + ".25"}, {"Memo", "memo " + QString::number(n) + ";"}};
}

inline QString custom_item(int k, int n) {
    return QString("item %1 of %2").arg(k).arg(n);
}

inline QString custom_field_name(int k) {
    return QString("Field%1").arg(k);
}

inline QMap<QString, QString> custom_values(int n) {
    QMap<QString, QString> values;
    for (int k = 1; k <= 8; ++k) {
        values.insert(QString("Custom%1").arg(k), custom_item(k, n));
        values.insert(QString("Customfield%1").arg(k), custom_field_name(k));
    }
    return values;
}

inline QString pdf_page_text(int n) {
    return QString("Kill test round %1").arg(n);
}

} // namespace kill_probe
