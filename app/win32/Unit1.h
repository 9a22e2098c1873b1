// The main window "ZUV Unpacker" on Win32: the controls of the window's design over the window core,
// which decides what they show. The window forwards clicks, drops and close requests to the core.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <type_traits>

#include "app/core/window_core.h"
#include "app/core/window_face.h"
#include "app/win32/image_list.h"
#include "app/win32/open_file_dialog.h"
#include "app/win32/string_grid.h"

class TForm1;

// The one main window, assigned before the window is built.
extern TForm1* Form1;

class TForm1 final : public WindowFace {
public:
    // Builds the window at its designed position and size, hidden, and runs FormCreate.
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window as the program was asked to start it (SW_ values).
    void Show(int showCommand);

    HWND Handle() const { return handle_; }
    const WindowCore& Core() const { return core_; }

    // The design's components, in its order.
    ImageList imglstPackTbar;
    ImageList imglstPackTbarDis;
    OpenFileDialog OpenDialog1;
    HWND StatusBar1 = nullptr;
    HWND tbarPack = nullptr;  // its buttons are btnAdd, btnPack and ToolButton3 of tool_bar.h
    std::unique_ptr<StringGrid> StringGrid1;
    OpenFileDialog OpenDialog2;

    // Makes the window a drop target, then lets the core write the grid's header row and set the
    // status text and the buttons.
    void FormCreate();

    // WindowFace
    std::optional<std::filesystem::path> ShowOpenDialog(Dialog dialog) override;
    void ShowFailureBox(const std::string& text) override;
    void ShowSkippedNamesBox(const SkippedNamesNotice& notice) override;
    void SetStatusText(const std::string& text) override;
    void SetCommandStates(bool openEnabled, bool unpackEnabled) override;
    void GridChanging() override;
    void GridChanged() override;
    void SelectRow(std::int32_t row) override;
    void ProcessMessages() override;
    void ClickOpenButton() override;
    void CloseWindow() override;

private:
    // The procedure of the window's class; its messages go to the TForm1 that created the window.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildDesign();
    void LayOut();
    void WMDropFiles(HDROP drop);

    // The window and its controls are destroyed before the fonts they use (see ~TForm1).
    struct FontDeleter {
        void operator()(HFONT font) const { ::DeleteObject(font); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> designFont_;
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> statusFont_;
    HWND handle_ = nullptr;
    WindowCore core_;
};
