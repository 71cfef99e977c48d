#pragma once
// Where the program keeps its files: the per-user product folder (Database/, comp_lib/,
// comp_sim/) and the folder of the shipped files beside the program.

#include <QString>

namespace core {

class ProductFolder {
public:
    // TALOSOFT_HOME when set, otherwise "talosoft" in the per-user data folder.
    static QString defaultRoot();
    // The shipped files: "../share/talosoft" of the program folder (installed and build
    // trees), or the program folder itself when the files lie beside it.
    static QString defaultShippedFolder();

    explicit ProductFolder(const QString& root = defaultRoot());

    QString root() const { return root_; }
    QString databaseDir() const;
    QString compLibDir() const;
    QString compSimDir() const;

    QString workingCopyPath() const;   // Database/temp.pet
    QString cataloguePath() const;     // Database/bsd.str
    QString languagePath() const;      // Database/lng.qwe
    QString language2Path() const;     // Database/lng2.qwe
    QString plcListPath() const;       // Database/pdv.str

    // Creates the folders; false when one cannot be made.
    bool ensure() const;

private:
    QString root_;
};

} // namespace core
