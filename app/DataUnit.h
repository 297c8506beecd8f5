#pragma once

#include <QObject>

// The data module: the register connection and its one query live here.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    void DataModuleCreate();
};

extern TDataModule1* DataModule1;
