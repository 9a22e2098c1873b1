/*
 * Window owns a MainWindow that is shown for each test and reads its grid back through the view's
 * model. Clicks, key clicks, drag, drop and context-menu events go through QTest or sendEvent, so
 * the window's own handlers run. DialogAnswers and MenuAnswer each poll every 10 ms for the active
 * modal or popup widget, record what they find, and answer it with a queued call so that the
 * widget's own event loop finishes. DialogAnswers objects stack through a file-scope pointer, and
 * only the newest one answers. OpenedFiles collects the file URLs the window opens; on Linux it
 * does this through an xdg-open script placed first on PATH.
 */
#include "tests/app/qt/window_driver.h"

#include <stdlib.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/qt/native_path.h"
#include "app/qt/open_file_dialog.h"
#include "tests/support/package_writer.h"

using namespace zuv::app;

namespace window_test {

Window::Window() {
    // Keeps the application running when windows close, such as the dialogs the answers close or
    // this window when it is deleted.
    QApplication::setQuitOnLastWindowClosed(false);
    form_ = new MainWindow;
    // With native dialogs off, the file dialogs are Qt widgets, which DialogAnswers can find as
    // the active modal widget and fill in.
    form_->packageDialog->UseNativeDialog = false;
    form_->destinationDialog->UseNativeDialog = false;
    form_->show();
    // An unexposed window only gives a warning, and the test goes on.
    if (!QTest::qWaitForWindowExposed(form_)) qWarning("main window not exposed");
}

Window::~Window() {
    delete form_;
}

int Window::Rows() const {
    return form_->grid->model()->rowCount();
}

QString Window::Cell(int row, int column) const {
    const QAbstractItemModel* model = form_->grid->model();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

QStringList Window::Row(int row) const {
    QStringList cells;
    for (int column = 0; column < form_->grid->model()->columnCount(); ++column) cells << Cell(row, column);
    return cells;
}

QString Window::ListedPackage() const {
    const std::filesystem::path& listed = form_->Core().Listed().path;
    // An empty path gives a null QString instead of a converted empty path.
    return listed.empty() ? QString() : FromPath(listed);
}

QString Window::Status() const {
    return form_->windowStatusBar->currentMessage();
}

int Window::CurrentRow() const {
    const QModelIndex current = form_->grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void Window::ClickOpen() const {
    QTest::mouseClick(form_->openButton, Qt::LeftButton);
}

void Window::ClickUnpack() const {
    QTest::mouseClick(form_->unpackButton, Qt::LeftButton);
}

bool Window::Drop(const QList<QUrl>& files) const {
    QMimeData mime;
    mime.setUrls(files);
    // Onto the grid, the way a drop reaches the window: the grid takes no drops, so the event goes up
    // to the main window.
    QWidget* target = form_->grid->viewport();
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A drag the window refuses gets no drop event, and the call reports false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Lets work that the drop handler posted run before the caller checks the result.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

void Window::TypeFilter(const QString& text) const {
    QTest::keyClicks(form_->filterField, text);
}

void Window::ClickHeader(int column) const {
    QHeaderView* header = form_->grid->horizontalHeader();
    // The x value is in header-viewport coordinates. For example, a section at 100 that is 80 wide
    // is clicked at x = 140.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

QStringList Window::Column(int column) const {
    QStringList texts;
    for (int row = 0; row < Rows(); ++row) texts << Cell(row, column);
    return texts;
}

void Window::RightClickRow(int row) const {
    QTableView* grid = form_->grid;
    // Aims at the centre of the row's cell in column 1.
    const QPoint point = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, point);
    // The view asks for its menu on the press; the platform sends the menu event itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);
}

QUrl FileUrl(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(FromPath(path));
}

QString Native(const std::filesystem::path& path) {
    return FromPath(path);
}

namespace {
// Only the newest answers are given, so a test can set up the next ones while earlier ones still exist.
DialogAnswers* answering = nullptr;
}  // namespace

// The constructor pushes this object onto the stack, and the destructor pops it. Objects must be
// destroyed in the reverse order of creation, or the pointer is restored to the wrong one.
DialogAnswers::DialogAnswers() : previous_(answering) {
    answering = this;
    connect(&poll_, &QTimer::timeout, this, &DialogAnswers::Answer);
    poll_.start(10);
}

DialogAnswers::~DialogAnswers() {
    answering = previous_;
}

DialogAnswers& DialogAnswers::Choose(const QString& file) {
    answers_ << file;
    return *this;
}

DialogAnswers& DialogAnswers::Cancel() {
    // An empty entry means the next file dialog is rejected.
    answers_ << QString();
    return *this;
}

DialogAnswers& DialogAnswers::AnswerQuestion(QMessageBox::StandardButton button) {
    questionAnswers_ << button;
    return *this;
}

QStringList DialogAnswers::MessageTexts() const {
    QStringList texts;
    for (const SeenDialog& dialog : seen_)
        if (!dialog.isFileDialog) texts << dialog.text;
    return texts;
}

int DialogAnswers::FileDialogsSeen() const {
    int count = 0;
    for (const SeenDialog& dialog : seen_) count += dialog.isFileDialog ? 1 : 0;
    return count;
}

void DialogAnswers::Answer() {
    // An older object still has a running timer, but it stays silent while a newer one exists.
    if (answering != this) return;
    QWidget* modal = QApplication::activeModalWidget();
    // handled_ ensures each dialog is answered once, even though the timer fires again while the
    // queued answer waits. Because it is a QPointer, a deleted dialog reads as null.
    if (!modal || modal == handled_) return;
    handled_ = modal;

    SeenDialog seen;
    seen.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        seen_ << seen;
        QAbstractButton* answer = box->button(QMessageBox::Ok);
        // OK wins whenever the box has it. Otherwise the next question answer is taken, or No when
        // none are left. If the box lacks that button, answer is null and the box is rejected.
        if (!answer) answer = box->button(questionAnswers_.isEmpty() ? QMessageBox::No : questionAnswers_.takeFirst());
        // Queued, so the box's own event loop, not this timer, carries on.
        QMetaObject::invokeMethod(box, [box, answer] { answer ? answer->click() : box->reject(); }, Qt::QueuedConnection);
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        seen.isFileDialog = true;
        seen.name = dialog->objectName();
        seen.nameFilters = dialog->nameFilters();
        // True only for ExistingFile mode. Other modes, such as AnyFile, record false.
        seen.acceptsExistingFilesOnly = dialog->fileMode() == QFileDialog::ExistingFile;
        // This is the first selected file's name, or empty when nothing is selected.
        seen.fileNameShown = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        seen_ << seen;
        // File dialogs beyond the given answers are cancelled.
        const QString file = answers_.isEmpty() ? QString() : answers_.takeFirst();
        QMetaObject::invokeMethod(
            dialog,
            [dialog, file] {
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    // Typed into the file-name box, as a user would: selectFile() leaves a box that has
                    // the focus alone.
                    dialog->selectFile(file);
                    if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) box->setText(file);
                    static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks run
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // Any other modal window is recorded with its title only and is closed.
    seen_ << seen;
    QMetaObject::invokeMethod(modal, [modal] { modal->close(); }, Qt::QueuedConnection);
}

MenuAnswer::MenuAnswer(const QString& choice) : choice_(choice) {
    connect(&poll_, &QTimer::timeout, this, &MenuAnswer::Answer);
    poll_.start(10);
}

QStringList MenuAnswer::Texts() const {
    QStringList texts;
    for (const Item& item : items_) texts << item.text;
    return texts;
}

void MenuAnswer::Answer() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // shown_ limits the answer to the first popup. Later menus are left for the test to handle.
    if (!menu || shown_) return;
    shown_ = true;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        // The menu doubles "&" so that a name shows as it is; the test reads what is shown.
        QString text = action->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        items_ << Item{text, action->isEnabled()};
        // If several items show the same text, the last one wins.
        if (text == choice_) chosen = action;
    }
    QMetaObject::invokeMethod(
        menu,
        [menu, chosen] {
            if (chosen) {
                // As a click on it does: the menu closes and exec() returns the action.
                menu->setActiveAction(chosen);
                // Return triggers the active action, the same as a click would.
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        },
        Qt::QueuedConnection);
}

// Saves the original PATH so that the destructor can restore it.
OpenedFiles::OpenedFiles() : path_(qgetenv("PATH")) {
    // Qt's desktop services pass file URLs to the Open slot. On Linux the opener's log below is
    // read instead.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
#if defined(Q_OS_LINUX)
    // mkdtemp rewrites the Xs in place, so the name must be a writable array.
    char folder[] = "/tmp/zuv-opener-XXXXXX";
    if (!::mkdtemp(folder)) qFatal("Cannot make the stand-in opener's folder");
    bin_ = folder;
    // The script appends its first argument, one per line, to a file named opened beside itself.
    zuv::testing::WriteFileBytes(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    // owner_all includes the execute bit, which the shell needs to run the script.
    std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
    // The folder is placed before the saved PATH, so this xdg-open is found first.
    qputenv("PATH", QByteArray(bin_.c_str()) + ':' + path_);
#endif
}

OpenedFiles::~OpenedFiles() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
#if defined(Q_OS_LINUX)
    qputenv("PATH", path_);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing in the destructor.
    std::filesystem::remove_all(bin_, ignored);
#endif
}

QList<QUrl> OpenedFiles::Urls() {
#if defined(Q_OS_LINUX)
    // The opener runs as a process of its own: its line is written once it has run.
    QTest::qWait(200);
    QList<QUrl> opened;
    QFile list(QString::fromStdString((bin_ / "opened").string()));
    // If no opener ran, the file does not exist and the list is empty.
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.isEmpty()) opened << QUrl::fromLocalFile(QString::fromUtf8(line));
    }
    return opened;
#else
    // Off Linux, this returns the URLs that the Open slot recorded.
    return urls_;
#endif
}

void OpenFromDialog(const Window& window, const std::filesystem::path& package) {
    DialogAnswers answers;
    answers.Choose(package);
    window.ClickOpen();
    // QCOMPARE returns from this function on failure. The test fails if any message box appeared
    // while opening.
    QCOMPARE(answers.MessageTexts(), QStringList());
}

}  // namespace window_test
