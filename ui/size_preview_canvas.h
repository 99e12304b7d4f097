#pragma once
// The size preview's drawing area: 200 × 120 pixels on BG_CARD, painting the
// items of a preview drawing (rectangles filled, texts centred on their point).

#include "core/views/size_preview.h"

#include <QWidget>

namespace tolvex {

class SizePreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SizePreviewCanvas(QWidget* parent = nullptr);

    // Replaces everything drawn before.
    void set_drawing(PreviewDrawing drawing);
    const PreviewDrawing& drawing() const { return drawing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewDrawing drawing_;
};

// The palette colour and font of a preview item.
QColor preview_color(PreviewColor c);
QFont preview_font(PreviewFont f);

} // namespace tolvex
