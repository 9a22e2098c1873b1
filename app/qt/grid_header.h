// The grid's header row: its height fixed by the design rather than by its font, and each column as wide
// as the design gives it or, where its text needs more, as wide as the text.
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

    // Widens each section from `first` on to the width its text needs in the header's font, the sort
    // indicator's room included while it is shown, where that is more than it has; wider sections stay
    // as they are.
    void FitTexts(int first) {
        for (int section = first; section < count(); ++section) FitText(section);
    }
    void FitText(int section) {
        int width = qMax(sectionSize(section), sectionSizeFromContents(section).width());
        // The style may keep more room for the sort mark than the size from contents gives it: widen
        // until the room the style leaves the text holds it.
        while (width < MaximumFit && LabelRoom(section, width) < TextWidth(section)) ++width;
        if (width > sectionSize(section)) resizeSection(section, width);
    }

    // The width the style gives section `section`'s text when the section is `width` wide, and the
    // width the text needs.
    int LabelRoom(int section, int width) const {
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, section);
        option.rect = QRect(0, 0, width, height());
        return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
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
