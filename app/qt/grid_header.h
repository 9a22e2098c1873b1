// A grid header whose height is fixed by the design rather than by its font.
#pragma once

#include <QHeaderView>

class FixedHeightHeader : public QHeaderView {
public:
    FixedHeightHeader(int height, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), height_(height) {}

    // The table view lays itself out by the header's size hint, so the height has to live here.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height_}; }

private:
    int height_;
};
