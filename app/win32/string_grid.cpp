#include "app/win32/string_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/win32/text_conversion.h"

namespace zuv::app {

StringGrid::StringGrid(HWND parent, int id, HFONT font, const DpiScale& scale, const GridCells& cells)
    : scale_(scale), cells_(cells) {
    // A click on a heading is told to the window (LVN_COLUMNCLICK), which has the core sort the rows.
    handle_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | LVS_REPORT |
                                    LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!handle_) throw std::runtime_error("Cannot create the grid");
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    ::SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);

    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        LVCOLUMNW settings{};
        settings.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        settings.fmt = LVCFMT_LEFT;
        settings.cx = scale_(ColumnWidth);
        settings.pszText = const_cast<wchar_t*>(L"");
        settings.iSubItem = column;
        if (::SendMessageW(handle_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&settings)) < 0)
            throw std::runtime_error("Cannot add a column to the grid");
    }
    SetRowHeight();
}

StringGrid::~StringGrid() {
    if (::IsWindow(handle_)) ::DestroyWindow(handle_);
    if (rowHeightImages_) ::ImageList_Destroy(rowHeightImages_);
}

void StringGrid::SetRowHeight() {
    // How much a row adds to its image differs between versions of the control: measure one row and
    // size the image so that rows come out RowHeight high at the grid's scale.
    const int rowHeight = scale_(RowHeight);
    // A grid without rows is given one to measure; the rows of a listing (and their selection) stay.
    const bool empty = ::SendMessageW(handle_, LVM_GETITEMCOUNT, 0, 0) == 0;
    if (empty) ::SendMessageW(handle_, LVM_SETITEMCOUNT, 1, 0);
    int imageHeight = rowHeight;
    for (int attempt = 0; attempt < 2; ++attempt) {
        HIMAGELIST images = ::ImageList_Create(1, imageHeight, ILC_COLOR32, 0, 0);
        if (!images) throw std::runtime_error("Cannot create an image list");
        ::SendMessageW(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
        if (rowHeightImages_) ::ImageList_Destroy(rowHeightImages_);
        rowHeightImages_ = images;
        RECT row{};
        row.left = LVIR_BOUNDS;
        if (!::SendMessageW(handle_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) break;
        const int padding = (row.bottom - row.top) - imageHeight;
        if (imageHeight + padding == rowHeight || rowHeight - padding < 1) break;
        imageHeight = rowHeight - padding;
    }
    if (empty) ::SendMessageW(handle_, LVM_SETITEMCOUNT, 0, 0);
}

void StringGrid::SetColumnWidth(int column, int width) {
    ::SendMessageW(handle_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int StringGrid::ColumnWidthOf(int column) const {
    return static_cast<int>(::SendMessageW(handle_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

int StringGrid::TextWidth(const std::wstring& text) const {
    return static_cast<int>(::SendMessageW(handle_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int StringGrid::RowsWidth() const {
    RECT client{};
    ::GetClientRect(handle_, &client);
    return static_cast<int>(client.right - client.left);
}

int StringGrid::HeaderWidthFor(int column, bool withSortMark) const {
    const std::wstring text = Utf8ToWide(cells_.HeaderText(column));
    // The header's text margin is three edges on each side; a sort mark takes a small square and a gap.
    const int margins = 6 * scale_.Metric(SM_CXEDGE);
    if (text.empty()) return margins;
    return TextWidth(text) + margins + (withSortMark ? scale_.Metric(SM_CXSMICON) : 0);
}

void StringGrid::ShowSortMark(int column, bool descending) {
    HWND header = reinterpret_cast<HWND>(::SendMessageW(handle_, LVM_GETHEADER, 0, 0));
    for (int index = 0; index < GridCells::ColumnCount; ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (index == column && column > 0) item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
        ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
}

void StringGrid::Refresh() {
    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        std::wstring text = Utf8ToWide(cells_.HeaderText(column));
        auto& shown = headers_[static_cast<std::size_t>(column)];
        if (text == shown) continue;
        LVCOLUMNW settings{};
        settings.mask = LVCF_TEXT;
        settings.pszText = text.data();
        ::SendMessageW(handle_, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&settings));
        shown = std::move(text);
    }
    // The scroll position stays; every row is asked for its texts again.
    ::SendMessageW(handle_, LVM_SETITEMCOUNT, static_cast<WPARAM>(cells_.Rows()), LVSICF_NOSCROLL);
    ::InvalidateRect(handle_, nullptr, TRUE);
    const auto current = static_cast<std::int32_t>(
        ::SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    SetSelected(-1, false);
    if (cells_.Rows() > 0) SelectRow(current >= 0 && current < cells_.Rows() ? current : 0);
}

void StringGrid::SetRedraw(bool redraw) {
    redraw_ = redraw;
    ::SendMessageW(handle_, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
    if (redraw) ::InvalidateRect(handle_, nullptr, TRUE);
}

void StringGrid::SetSelected(std::int32_t row, bool selected) {
    SetState(row, LVIS_SELECTED, selected ? LVIS_SELECTED : 0);
}

void StringGrid::SetState(std::int32_t row, UINT mask, UINT value) {
    LVITEMW state{};
    state.stateMask = mask;
    state.state = value;
    // Every row's state changes one row at a time in some implementations of the control, each row
    // repainted on its own (wine's: 6 s for Ctrl+A over 78,000 rows, each repaint a round trip to its
    // server); with the drawing held off, the rows are repainted once, together.
    const bool holdDrawing = row < 0 && redraw_;
    if (holdDrawing) SetRedraw(false);
    ::SendMessageW(handle_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    if (holdDrawing) SetRedraw(true);
}

void StringGrid::SelectAll() {
    SetSelected(-1, true);
}

RowSelection StringGrid::SelectedRows() const {
    // Asking row by row costs a message per row up to the last selected one (under wine far more than
    // the row's own work), so every row, and no row, are known from the count alone.
    const auto count = static_cast<std::int32_t>(::SendMessageW(handle_, LVM_GETSELECTEDCOUNT, 0, 0));
    const auto rows = static_cast<std::int32_t>(::SendMessageW(handle_, LVM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return RowSelection();
    if (count >= rows) return RowSelection({{0, rows - 1}});
    std::vector<RowRange> ranges;
    std::int32_t found = 0;
    auto row = static_cast<std::int32_t>(::SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    while (row >= 0) {
        ++found;
        if (!ranges.empty() && ranges.back().last + 1 == row) {
            ranges.back().last = row;
        } else {
            ranges.push_back({row, row});
        }
        if (found == count) break;
        row = static_cast<std::int32_t>(::SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    }
    return RowSelection(ranges);
}

void StringGrid::SelectRow(std::int32_t row) {
    if (row < 0) {
        // -1 stands for every row: the state is taken from all of them.
        SetState(-1, LVIS_SELECTED | LVIS_FOCUSED, 0);
        return;
    }
    // A row that is one of the selected keeps the selection. Otherwise the selection goes: clearing it
    // takes the state from every row, one by one in some implementations of the control (wine's: 80 ms
    // over 100,000 rows, on every frame of an unpack), so when the row selected last is the only one
    // selected, it alone is cleared.
    if (!::SendMessageW(handle_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED)) {
        const bool onlyTheLast = selectedRow_ >= 0 && ::SendMessageW(handle_, LVM_GETSELECTEDCOUNT, 0, 0) == 1 &&
                                 ::SendMessageW(handle_, LVM_GETITEMSTATE, static_cast<WPARAM>(selectedRow_), LVIS_SELECTED);
        SetSelected(onlyTheLast ? selectedRow_ : -1, false);
    }
    selectedRow_ = row;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(handle_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(handle_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void StringGrid::Rescale(HFONT font, const DpiScale& scale) {
    scale_ = scale;
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetRowHeight();
}

std::optional<LRESULT> StringGrid::Notify(const NMHDR& notification) {
    if (notification.hwndFrom != handle_) return std::nullopt;
    switch (notification.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(notification)).item;
            // The image list only sets the rows' height: no row draws an image (under wine each one drawn
            // costs several round trips to its server, on every repaint of the rows).
            if (item.mask & LVIF_IMAGE) item.iImage = I_IMAGENONE;
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                const std::wstring text = Utf8ToWide(cells_.Text(item.iItem, item.iSubItem));
                // The control's buffer holds what a cell can show; a longer name is cut at its end.
                const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
                text.copy(item.pszText, length);
                item.pszText[length] = L'\0';
            }
            return 0;
        }
        case NM_CUSTOMDRAW: {
            auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(notification));
            switch (draw.nmcd.dwDrawStage) {
                case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
                case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
                case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                    // A selected row keeps the system's highlight across its whole width.
                    if (draw.nmcd.uItemState & CDIS_SELECTED) return CDRF_DODEFAULT;
                    // The numbering column is a fixed column: button face, like the header above it.
                    // Both colours are set for every cell, since the control carries them on to the next.
                    draw.clrText = ::GetSysColor(draw.iSubItem == 0 ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
                    draw.clrTextBk = ::GetSysColor(draw.iSubItem == 0 ? COLOR_BTNFACE : COLOR_WINDOW);
                    return CDRF_NEWFONT;
                default: return CDRF_DODEFAULT;
            }
        }
        default: return std::nullopt;
    }
}

}  // namespace zuv::app
