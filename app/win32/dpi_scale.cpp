#include "app/win32/dpi_scale.h"

#include <algorithm>
#include <stdexcept>

namespace zuv::app {

namespace {

// The entry points of Windows 10 (1607), looked up once: the program starts on systems without them.
struct DpiCalls {
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    int(WINAPI* metricForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI* parametersForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
};

template <typename Call>
void Find(HMODULE module, const char* name, Call& call) {
    // The cast through FARPROC's own type is how an entry point found by name is given its signature.
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const DpiCalls& Calls() {
    static const DpiCalls calls = [] {
        DpiCalls found;
        if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
            Find(user, "GetDpiForWindow", found.dpiForWindow);
            Find(user, "GetSystemMetricsForDpi", found.metricForDpi);
            Find(user, "SystemParametersInfoForDpi", found.parametersForDpi);
        }
        return found;
    }();
    return calls;
}

UINT ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    if (!screen) return DpiScale::DesignDpi;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DpiScale::DesignDpi;
}

}  // namespace

DpiScale DpiScale::OfWindow(HWND window) {
    if (Calls().dpiForWindow && window) {
        if (const UINT dpi = Calls().dpiForWindow(window)) return DpiScale(dpi);
    }
    return DpiScale(ScreenDpi());
}

int DpiScale::Metric(int index) const {
    // Some systems keep a metric such as SM_CXEDGE at its 96-DPI size at every DPI (wine does); the
    // window's sizes that are made of it grow with the rest all the same.
    if (Calls().metricForDpi)
        return std::max(Calls().metricForDpi(index, dpi_), (*this)(Calls().metricForDpi(index, DesignDpi)));
    // The system's metrics are at the screen's DPI: from there to this one.
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi_), static_cast<int>(ScreenDpi()));
}

NONCLIENTMETRICSW DpiScale::NonClientMetrics() const {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const bool read = Calls().parametersForDpi
                          ? Calls().parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_)
                          : ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (!read) throw std::runtime_error("Cannot read the system's status bar font");
    if (!Calls().parametersForDpi) {
        // The fonts come at the screen's DPI.
        const int screen = static_cast<int>(ScreenDpi());
        for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
                               &metrics.lfStatusFont, &metrics.lfMessageFont})
            font->lfHeight = ::MulDiv(font->lfHeight, static_cast<int>(dpi_), screen);
    }
    return metrics;
}

}  // namespace zuv::app
