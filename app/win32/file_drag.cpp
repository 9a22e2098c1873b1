#include "app/win32/file_drag.h"

#include <shlobj.h>  // DROPFILES, SHCreateStdEnumFmtEtc

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zuv::app {

namespace {

// What every COM object of this file shares: IUnknown over one interface, deleted with its last reference.
template <typename Interface>
class Unknown : public Interface {
public:
    virtual ~Unknown() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (::IsEqualIID(id, IID_IUnknown) || ::IsEqualIID(id, __uuidof(Interface))) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

FORMATETC DropFormat() {
    FORMATETC format{};
    format.cfFormat = CF_HDROP;
    format.dwAspect = DVASPECT_CONTENT;
    format.lindex = -1;
    format.tymed = TYMED_HGLOBAL;
    return format;
}

bool IsDropFormat(const FORMATETC* format) {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
           format->dwAspect == DVASPECT_CONTENT;
}

class FileDataObject final : public Unknown<IDataObject> {
public:
    // `names`: each wide name closed by a NUL, and the list by one more.
    explicit FileDataObject(std::wstring names) : names_(std::move(names)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium) return E_POINTER;
        if (!IsDropFormat(format)) return DV_E_FORMATETC;
        // A DROPFILES header, then the names; GHND zeroes the memory.
        const std::size_t bytes = sizeof(DROPFILES) + names_.size() * sizeof(wchar_t);
        HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
        if (!memory) return E_OUTOFMEMORY;
        auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names_.data(), names_.size() * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return IsDropFormat(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    // A target's notes on the drop (the shell's "performed effect" and the like) are not kept.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = DropFormat();
        return ::SHCreateStdEnumFmtEtc(1, &format, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::wstring names_;
};

class WindowDropSource final : public Unknown<IDropSource> {
public:
    explicit WindowDropSource(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        if (keys & MK_LBUTTON) return S_OK;
        // Dropped back onto the window it came from, the file would be taken as a new drop there.
        POINT cursor{};
        ::GetCursorPos(&cursor);
        HWND below = ::WindowFromPoint(cursor);
        if (below && ::GetAncestor(below, GA_ROOT) == window_) return DRAGDROP_S_CANCEL;
        return DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    HWND window_;
};

// Releases a COM reference however the scope ends.
template <typename Interface>
struct Released {
    Interface* object;
    ~Released() { object->Release(); }
};

}  // namespace

IDataObject* MakeFileDataObject(const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const std::filesystem::path& file : files) {
        names += std::filesystem::path(file).make_preferred().wstring();
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    return new FileDataObject(std::move(names));
}

IDropSource* MakeDropSource(HWND window) {
    return new WindowDropSource(window);
}

bool DragFilesOut(HWND window, const std::vector<std::filesystem::path>& files) {
    Released<IDataObject> data{MakeFileDataObject(files)};
    Released<IDropSource> source{MakeDropSource(window)};
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = ::DoDragDrop(data.object, source.object, DROPEFFECT_COPY, &effect);
    if (FAILED(result)) throw std::runtime_error("Cannot drag the file out of the window");
    return result == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE;
}

}  // namespace zuv::app
