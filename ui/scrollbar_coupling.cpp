/*
 * Ties an outer scrollbar to a view's own scrollbar: the inner bar's range and steps are copied
 * outward on each range change, and the values follow each other both ways.
 */
#include "ui/scrollbar_coupling.h"

#include <QScrollBar>

namespace tolvex {

void couple_scrollbars(QScrollBar* outer, QScrollBar* inner)
{
    auto sync_range = [outer, inner] {
        outer->setRange(inner->minimum(), inner->maximum());
        outer->setPageStep(inner->pageStep());
        outer->setSingleStep(inner->singleStep());
        outer->setValue(inner->value());
    };
    QObject::connect(inner, &QScrollBar::rangeChanged, outer, sync_range);
    QObject::connect(inner, &QScrollBar::valueChanged, outer, &QScrollBar::setValue);
    QObject::connect(outer, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // The signals fire only on later changes, so this copies the present state once.
    sync_range();
}

} // namespace tolvex
