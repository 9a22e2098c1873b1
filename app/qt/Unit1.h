// The main window "ZUV Unpacker" and the program's state: the package that is listed and the
// commands that list and unpack it.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <memory>

#include "app/entry_table_model.h"

class ImageList;
class OpenFileDialog;
class QFrame;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

class TForm1;

// The one main window.
extern TForm1* Form1;
// Set by a drop just before it starts the Open command, which then takes the path the drop left in
// OpenDialog1's file list instead of showing the dialog; the Open command clears it however it ends.
extern bool OpenedByDrop;
// The header values and the entry table of the package listed last. The table is shared with the grid,
// which keeps showing it as listed.
extern std::int32_t EntryCount;
extern std::int32_t DirectoryOffset;
extern std::shared_ptr<const EntryTable> Entries;

// Shut-down: frees the entry table and clears the header values.
void ReleaseUnit1();

// The status bar's text whenever no unpack runs.
inline constexpr char IdleText[] = "Ready";

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    ImageList* imglstPackTbar;
    ImageList* imglstPackTbarDis;
    OpenFileDialog* OpenDialog1;
    QStatusBar* StatusBar1;
    QToolBar* tbarPack;
    QToolButton* btnAdd;
    QFrame* btnPack;
    QToolButton* ToolButton3;
    QTableView* StringGrid1;
    OpenFileDialog* OpenDialog2;

    // Makes the window a drop target and writes the grid's header row.
    void FormCreate();
    // The Open command: chooses a package (the dialog, or the path a drop left), reads its directory
    // and lists it.
    void btnAddClick();
    // The Unpack command: every stored file of the listed package into a folder named after it.
    void ToolButton3Click();
    // A drop whose first file is `firstFile`: a package name starts the Open command for it.
    void WMDropFiles(const QString& firstFile);

    EntryTableModel* GridCells() const { return cells_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildDesign();
    // The tool buttons' enabled states, from whether a listing offers an unpack and whether one runs.
    void UpdateCommandStates();
    void CarryOutKeptClose();

    EntryTableModel* cells_;
    bool unpackOffered_ = false;
    bool unpacking_ = false;
    bool closeKept_ = false;
    bool outerSizeSet_ = false;
};
