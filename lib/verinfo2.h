#pragma once

#include <QObject>
#include <QString>

// Reads the string values of a program file's version block (string table LangId + "04E4")
// into its properties.
//
// Use: create, set ExeName (and LangId for another language), Execute, read the properties.
// A file without a block leaves every property as it was, so the values of an earlier
// successful Execute survive a later one on a file without a block. A key the block lacks
// gives an empty property. OriginalFilename and ProductVersion are never filled.
class TEPInfoExe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LangId READ LangId WRITE setLangId)
    Q_PROPERTY(QString ExeName READ ExeName WRITE setExeName)
    Q_PROPERTY(QString CompanyName READ CompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString FileVersion READ FileVersion)
    Q_PROPERTY(QString InternalName READ InternalName)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
    Q_PROPERTY(QString LegalTradeMarks READ LegalTradeMarks)
    Q_PROPERTY(QString OriginalFilename READ OriginalFilename)
    Q_PROPERTY(QString ProductName READ ProductName)
    Q_PROPERTY(QString ProductVersion READ ProductVersion)
    Q_PROPERTY(QString Comments READ Comments)
    Q_PROPERTY(QString LastCompiledTime READ LastCompiledTime)
public:
    explicit TEPInfoExe(QObject* AOwner = nullptr);

    // Fills the nine value properties from the version block of ExeName. A name without a
    // folder is looked up in the running program's folder first, then along PATH.
    void Execute();

    QString LangId() const { return FLangId; }
    void setLangId(const QString& value) { FLangId = value; }
    QString ExeName() const { return FExeName; }
    void setExeName(const QString& value) { FExeName = value; }
    QString CompanyName() const { return FCompanyName; }
    QString FileDescription() const { return FFileDescription; }
    QString FileVersion() const { return FFileVersion; }
    QString InternalName() const { return FInternalName; }
    QString LegalCopyright() const { return FLegalCopyright; }
    QString LegalTradeMarks() const { return FLegalTradeMarks; }
    QString OriginalFilename() const { return FOriginalFilename; }
    QString ProductName() const { return FProductName; }
    QString ProductVersion() const { return FProductVersion; }
    QString Comments() const { return FComments; }
    QString LastCompiledTime() const { return FLastCompiledTime; }

private:
    QString FLangId;
    QString FExeName;
    QString FCompanyName;
    QString FFileDescription;
    QString FFileVersion;
    QString FInternalName;
    QString FLegalCopyright;
    QString FLegalTradeMarks;
    QString FOriginalFilename;
    QString FProductName;
    QString FProductVersion;
    QString FComments;
    QString FLastCompiledTime;
};

// The file a program name stands for: a name with a folder as it is; a bare name in the
// running program's folder when it is there, else the first PATH folder that holds it; empty
// when none does.
QString resolve_program_file(const QString& name);
