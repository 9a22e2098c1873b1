// The grid's header row: its height fixed by the design rather than by its font, and the width each
// heading needs to show its text whole, beside a sort mark where it is sorted (column_fit.h sets the widths).
#pragma once

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace zuv::app {

class GridHeader : public QHeaderView {
public:
    GridHeader(int height, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), height_(height) {}

    // The table view lays itself out by the header's size hint, so the height has to live here.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height_}; }

    // The width the style gives section `section`'s text when the section is `width` wide (with room
    // for a sort mark where `withMark`, or else where it is shown), and the width the text needs.
    int LabelRoom(int section, int width, bool withMark = false) const {
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, section);
        if (withMark) option.sortIndicator = QStyleOptionHeader::SortDown;
        option.rect = QRect(0, 0, width, height());
        return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    }
    // The narrowest width that shows section `section`'s text whole, beside a sort mark when
    // `withSortMark`, so that the sorted column cuts nothing.
    int FitWidth(int section, bool withSortMark) const {
        const int text = TextWidth(section);
        int width = text;
        while (width < MaximumFit && LabelRoom(section, width, withSortMark) < text) ++width;
        return width;
    }
    int TextWidth(int section) const {
        return fontMetrics().horizontalAdvance(model()->headerData(section, orientation()).toString());
    }

protected:
    // The header highlights no selection, so a new selection or current cell does not repaint it: each
    // paint asks the selection model whether whole columns are selected, which reads every row, and an
    // unpack moves the current cell once per file.
    void selectionChanged(const QItemSelection&, const QItemSelection&) override {}
    void currentChanged(const QModelIndex&, const QModelIndex&) override {}

private:
    static constexpr int MaximumFit = 400;
    int height_;
};

}  // namespace zuv::app
