// dialog_layout.cpp -- dialog units to pixels, control and list rectangles, hit tests
#include "platform/portable/win32/dialog/dialog_layout.h"

#include <algorithm>

#include "platform/portable/win32/layer.h"

namespace portable {

int32_t ScaleRounded(int32_t a, int32_t b, int32_t c) {
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = c / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int32_t DialogScale() { return Layer().dialogScale; }

int32_t Scaled(int32_t pixels) { return ScaleRounded(pixels, DialogScale(), UNSCALED); }

int32_t DialogUnitsToPixelsX(int32_t units) {
    return ScaleRounded(units, BASE_UNIT_X * DialogScale(), 4 * UNSCALED);
}
int32_t DialogUnitsToPixelsY(int32_t units) {
    return ScaleRounded(units, BASE_UNIT_Y * DialogScale(), 8 * UNSCALED);
}

PixelRect ControlRect(const DialogControl& control) {
    PixelRect rect;
    rect.x = DialogUnitsToPixelsX(control.x);
    rect.y = DialogUnitsToPixelsY(control.y);
    rect.width = DialogUnitsToPixelsX(control.cx);
    rect.height = DialogUnitsToPixelsY(control.cy);
    if (control.kind == ControlKind::ComboBox)
        rect.height = std::min(rect.height, Scaled(COMBO_FACE_HEIGHT));
    return rect;
}

PixelRect ComboListRect(const DialogControl& control) {
    const PixelRect face = ControlRect(control);
    const int32_t room = DialogUnitsToPixelsY(control.cy) - face.height;
    const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(control.items.size()));
    PixelRect list;
    list.x = face.x;
    list.y = face.y + face.height;
    list.width = face.width;
    // Whole rows inside a one-pixel border, at least one row even when the template
    // leaves no room.
    const int32_t rowHeight = Scaled(LIST_ROW_HEIGHT);
    const int32_t fit = std::max(1, (room - 2) / rowHeight);
    list.height = std::min(rows, fit) * rowHeight + 2;
    return list;
}

int32_t ComboListRowAt(const DialogControl& control, int32_t x, int32_t y) {
    const PixelRect list = ComboListRect(control);
    if (!list.Contains(x, y)) return -1;
    const int32_t row = (y - list.y - 1) / Scaled(LIST_ROW_HEIGHT);
    if (y - list.y - 1 < 0 || row >= static_cast<int32_t>(control.items.size())) return -1;
    return row;
}

PixelRect PlaceBeside(const PixelRect& owner, int32_t width, int32_t height,
                      const PixelRect& area) {
    const int32_t right = owner.x + owner.width, bottom = owner.y + owner.height;
    const int32_t areaRight = area.x + area.width, areaBottom = area.y + area.height;
    // Each side with the gap first; where none has room so, each side touching the owner.
    for (const int32_t gap : {BESIDE_GAP, 0}) {
        const PixelRect sides[] = {
            {right + gap, owner.y, width, height},
            {owner.x - gap - width, owner.y, width, height},
            {owner.x, bottom + gap, width, height},
            {owner.x, owner.y - gap - height, width, height},
        };
        for (const PixelRect& side : sides) {
            if (side.x >= area.x && side.y >= area.y && side.x + width <= areaRight &&
                side.y + height <= areaBottom)
                return side;
        }
    }
    // Clamped into the area; a window larger than the area keeps its top-left corner in it.
    const int32_t x = std::max(area.x, std::min(right + BESIDE_GAP, areaRight - width));
    const int32_t y = std::max(area.y, std::min(owner.y, areaBottom - height));
    return PixelRect{x, y, width, height};
}

int32_t ControlAt(const DialogModel& model, int32_t x, int32_t y) {
    // Windows finds the first child in z-order, which for a dialog is the template order;
    // group boxes are transparent to the mouse so that the controls inside them get it.
    for (int32_t i = 0; i < model.Count(); ++i) {
        const DialogControl& control = model.Control(i);
        if (control.kind == ControlKind::GroupBox) continue;
        if (ControlRect(control).Contains(x, y)) return i;
    }
    return -1;
}

}  // namespace portable
