// An open-file dialog that keeps what the commands read from it.
//
// `Files` is the list of chosen files: showing the dialog empties it; confirming leaves exactly the
// chosen file's full path in it and makes that path the dialog's `FileName`, so the next showing starts
// in the same folder with the same name; cancelling leaves it empty and `FileName` as it was. The
// commands take their path from the first entry of `Files`, which a drop can fill without the dialog.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

class OpenFileDialog : public QObject {
    Q_OBJECT
public:
    enum class Accepts {
        ExistingFile,  // only the name of an existing file; any other name keeps the dialog open
        NameInExistingFolder,  // any name whose folder exists; the file itself need not
    };

    OpenFileDialog(const QString& name, Accepts accepts, QObject* parent);

    // Shows the dialog modally over `owner`; true when the user confirmed a name.
    bool Execute(QWidget* owner);

    QStringList Files;
    QString FileName;
    // "Description|*.ext"; empty lists every file.
    QString Filter;
    // Platform dialogs where the system has them; the tests switch to Qt's own, which they can drive.
    bool UseNativeDialog = true;

private:
    Accepts accepts_;
};
