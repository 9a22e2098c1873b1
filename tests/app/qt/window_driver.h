// Drives the real main window from a test: a fresh window per test, the dialogs it shows answered as
// they come up, drops sent as the window system sends them, and the grid read back as text.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <filesystem>

#include "app/core/design_names.h"
#include "app/qt/main_window.h"

using namespace zuv::app;

namespace window_test {

// A shown main window with a fresh program state; Qt's own dialogs, which a test can answer.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    MainWindow* operator->() const { return form_; }
    MainWindow* get() const { return form_; }

    // Body rows of the grid (grid row r + 1 is body row r), as the view shows them.
    int Rows() const;
    QString Cell(int row, int column) const;
    QStringList Row(int row) const;
    QString Status() const;
    // The path of the package the grid lists, which "Unpack!" unpacks; empty before one is listed.
    QString ListedPackage() const;
    // The grid's current body row, -1 for none.
    int CurrentRow() const;

    void ClickOpen() const;
    void ClickUnpack() const;
    // Sends a drag over the grid and a drop of `files`, then lets the window handle it.
    // Returns whether the window accepted the drop.
    bool Drop(const QList<QUrl>& files) const;

    // Types `text` into the filter field key by key, as a user would.
    void TypeFilter(const QString& text) const;
    // A click on the middle of header section `column`.
    void ClickHeader(int column) const;
    // The texts of `column` in every shown row, top to bottom.
    QStringList Column(int column) const;
    // A right click on body row `row`, column 1.
    void RightClickRow(int row) const;

private:
    MainWindow* form_;
};

QUrl FileUrl(const std::filesystem::path& path);
QString Native(const std::filesystem::path& path);

// A modal window that came up while the answers were active.
struct SeenDialog {
    bool isFileDialog = false;
    QString name;  // the file dialog's object name: design_names::PackageDialog or DestinationDialog
    QString title;
    QString text;  // a message box's text
    QStringList nameFilters;  // a file dialog's list of file types
    bool acceptsExistingFilesOnly = false;
    QString fileNameShown;  // the name in a file dialog's file-name box when it came up
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the modal dialogs of the window as they come up: file dialogs in the order of the answers
// given (a dialog beyond them is cancelled), every message box with OK, and a question without OK with
// the next of the question answers given (No beyond them). Records all of them.
class DialogAnswers : public QObject {
    Q_OBJECT
public:
    DialogAnswers();
    ~DialogAnswers() override;
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    DialogAnswers& Choose(const QString& file);
    DialogAnswers& Choose(const std::filesystem::path& file) { return Choose(Native(file)); }
    DialogAnswers& Cancel();
    DialogAnswers& AnswerQuestion(QMessageBox::StandardButton button);

    const QVector<SeenDialog>& Seen() const { return seen_; }
    QStringList MessageTexts() const;
    int FileDialogsSeen() const;

private:
    void Answer();

    DialogAnswers* previous_;
    QTimer poll_;
    QStringList answers_;  // an empty entry cancels
    QList<QMessageBox::StandardButton> questionAnswers_;
    QPointer<QWidget> handled_;
    QVector<SeenDialog> seen_;
};

// "Open ZUV", the dialog answered with `package`; the test fails if a box comes up.
void OpenFromDialog(const Window& window, const std::filesystem::path& package);

// Answers the context menu when it comes up: records its items and chooses the one whose text is
// `choice` (an empty choice dismisses the menu).
class MenuAnswer : public QObject {
    Q_OBJECT
public:
    explicit MenuAnswer(const QString& choice);

    struct Item {
        QString text;
        bool enabled;
    };
    const QVector<Item>& Items() const { return items_; }
    QStringList Texts() const;
    bool Shown() const { return shown_; }

private:
    void Answer();

    QString choice_;
    QTimer poll_;
    bool shown_ = false;
    QVector<Item> items_;
};

// Stands in for the system's application: records the files the window asks it to open. On Linux the
// window runs xdg-open, so a script of the test's own comes first on the PATH while this lives; elsewhere
// Qt's desktop services hand the file to this object.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles();
    ~OpenedFiles() override;
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    // The files opened so far, once the openers started have ended.
    QList<QUrl> Urls();
public slots:
    void Open(const QUrl& url) { urls_ << url; }

private:
    QList<QUrl> urls_;
    std::filesystem::path bin_;
    QByteArray path_;
};

}  // namespace window_test
