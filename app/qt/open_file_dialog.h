// An open-file dialog with the settings of the window's design.
//
// Confirming makes the chosen file's full path the dialog's `FileName`, so the next showing starts in
// the same folder with the same name; cancelling leaves `FileName` as it was. The list of chosen files
// that the commands read is the window core's.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace zuv::app {

class OpenFileDialog : public QObject {
    Q_OBJECT
public:
    enum class Accepts {
        ExistingFile,  // only the name of an existing file; any other name keeps the dialog open
        NameInExistingFolder,  // any name whose folder exists; the file itself need not
    };

    OpenFileDialog(const QString& name, Accepts accepts, QObject* parent);

    // Shows the dialog modally over `owner`: the full path of the name the user confirmed, or nullopt.
    std::optional<QString> Execute(QWidget* owner);

    QString FileName;
    // "Description|*.ext"; empty lists every file.
    QString Filter;
    // Platform dialogs where the system has them; the tests switch to Qt's own, which they can drive.
    bool UseNativeDialog = true;

private:
    Accepts accepts_;
};

}  // namespace zuv::app
