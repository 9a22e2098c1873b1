// The tool bar's own look: a one-pixel sunken edge around buttons that sit directly against it, so that
// 36-pixel buttons make a 38-pixel bar whatever the application's style would add.
#pragma once

#include <QProxyStyle>

namespace zuv::app {

class ToolBarStyle : public QProxyStyle {
public:
    ToolBarStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace zuv::app
