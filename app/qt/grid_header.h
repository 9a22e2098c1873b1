// The grid's header row: its height fixed by the design rather than by its font, and each column as wide
// as the design gives it or, where its text needs more, as wide as the text.
#pragma once

#include <QHeaderView>

class GridHeader : public QHeaderView {
public:
    GridHeader(int height, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), height_(height) {}

    // The table view lays itself out by the header's size hint, so the height has to live here.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height_}; }

    // Widens each section from `first` on to the width its text needs in the header's font, sort
    // indicator included, where that is more than it has; narrower sections stay as they are.
    void FitTexts(int first) {
        for (int section = first; section < count(); ++section) {
            const int needed = sectionSizeFromContents(section).width();
            if (needed > sectionSize(section)) resizeSection(section, needed);
        }
    }

protected:
    // The header highlights no selection, so a new selection or current cell does not repaint it: each
    // paint asks the selection model whether whole columns are selected, which reads every row, and an
    // unpack moves the current cell once per file.
    void selectionChanged(const QItemSelection&, const QItemSelection&) override {}
    void currentChanged(const QModelIndex&, const QModelIndex&) override {}

private:
    int height_;
};
