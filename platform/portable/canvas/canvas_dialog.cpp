// canvas_dialog.cpp -- a dialog as the page's own HTML controls: laid out from its template, kept to its model, their input its notifications
//
// The browser's controls are to the page what Windows' own are to the executable: they take
// the mouse and the keys themselves, and what the user did with them reaches the dialog
// model as the action a Windows control would report (a click, a list closed on a row, the
// field's new text). The program's messages change the model, and the controls follow it
// whenever the dialog is drawn.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/portable/canvas/canvas_host.h"
#include "platform/portable/win32/dialog/dialog_internal.h"
#include "platform/portable/win32/dialog/dialog_layout.h"

namespace portable {

namespace {

constexpr uint32_t ES_NUMBER_STYLE = 0x2000;  // an edit field that takes digits only

// What the page's kinds of control are called in the script below.
enum PageKind { GROUP = 0, CHECK = 1, BUTTON = 2, LABEL = 3, LIST = 4, FIELD = 5, OTHER = 6 };

PageKind KindOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::GroupBox: return GROUP;
    case ControlKind::CheckBox: return CHECK;
    case ControlKind::PushButton: return BUTTON;
    case ControlKind::Static: return LABEL;
    case ControlKind::ComboBox: return LIST;
    case ControlKind::Edit: return FIELD;
    default: return OTHER;
    }
}

// Makes control `index` of the dialog window's client area, at its place in pixels. A
// control with an id (not -1) is #cw-control-<id>; each takes the Tab key in the template's
// order when it is a tab stop. Its input is queued for TakeControlEvents.
// clang-format off
EM_JS(void, JsMakeControl,
      (int32_t window, int32_t index, int32_t kind, int32_t id, int32_t x, int32_t y,
       int32_t width, int32_t height, int32_t tabStop, int32_t digits, const char* text), {
    var client = document.getElementById("cw-client-" + window);
    if (!client) return;
    var caption = UTF8ToString(text);
    var queue = function(what, element) {
        Module.cwControlEvents = Module.cwControlEvents || [];
        Module.cwControlEvents.push({window: window, index: index, what: what,
                                     row: element.selectedIndex === undefined ? -1 : element.selectedIndex});
    };
    var box = document.createElement(kind === 1 ? "label" : "div");
    box.className = "cw-control cw-kind-" + kind;
    box.style.left = x + "px";
    box.style.top = y + "px";
    box.style.width = width + "px";
    box.style.height = height + "px";
    var control = null;
    if (kind === 0) {
        var legend = document.createElement("span");
        legend.className = "cw-legend";
        legend.textContent = caption;
        box.appendChild(legend);
    } else if (kind === 3) {
        box.textContent = caption;
    } else if (kind === 1) {
        control = document.createElement("input");
        control.type = "checkbox";
        control.addEventListener("change", function() { queue(1, control); });
        box.appendChild(control);
        var label = document.createElement("span");
        label.textContent = caption;
        box.appendChild(label);
    } else if (kind === 2) {
        control = document.createElement("button");
        control.type = "button";
        control.textContent = caption;
        control.addEventListener("click", function() { queue(4, control); });
        box.appendChild(control);
    } else if (kind === 4) {
        control = document.createElement("select");
        control.addEventListener("change", function() { queue(2, control); });
        box.appendChild(control);
    } else if (kind === 5) {
        control = document.createElement("input");
        control.type = "text";
        control.value = caption;
        control.spellcheck = false;
        if (digits) control.inputMode = "numeric";
        control.addEventListener("input", function() {
            if (digits && /[^0-9]/.test(control.value)) control.value = control.value.replace(/[^0-9]/g, "");
            queue(3, control);
        });
        box.appendChild(control);
    }
    if (control) {
        if (id >= 0) control.id = "cw-control-" + id;
        control.tabIndex = tabStop ? 0 : -1;
        control.dataset.cwIndex = index;
        control.addEventListener("focus", function() { queue(5, control); });
    }
    box.dataset.cwIndex = index;
    client.cwBoxes = client.cwBoxes || [];
    client.cwBoxes[index] = box;
    client.appendChild(box);
});
// clang-format on

// Brings control `index` to the model's state; items is the list's rows, one a line, or
// null when they did not change.
// clang-format off
EM_JS(void, JsSyncControl,
      (int32_t window, int32_t index, const char* text, int32_t check, int32_t selection,
       int32_t disabled, int32_t visible, const char* items), {
    var client = document.getElementById("cw-client-" + window);
    if (!client) return;
    var box = (client.cwBoxes || [])[index];
    if (!box) return;
    box.style.visibility = visible ? "visible" : "hidden";
    var control = box.querySelector("input, select, button");
    var caption = UTF8ToString(text);
    if (!control) {
        var legend = box.querySelector(".cw-legend");
        (legend || box).textContent = caption;
        return;
    }
    control.disabled = !!disabled;
    if (control.type === "checkbox") {
        control.checked = check === 1;
        control.indeterminate = check === 2;
        box.lastChild.textContent = caption;
    } else if (control.tagName === "BUTTON") {
        control.textContent = caption;
    } else if (control.tagName === "SELECT") {
        if (items) {
            control.textContent = "";
            var rows = UTF8ToString(items);
            if (rows.length) rows.split("\n").forEach(function(row) {
                var option = document.createElement("option");
                option.textContent = row;
                control.appendChild(option);
            });
        }
        control.selectedIndex = selection;
    } else if (control.value !== caption) {
        control.value = caption;
    }
});
// clang-format on

// The next input of the page's controls: fills window, index, what and row, or answers 0.
// clang-format off
EM_JS(int32_t, JsNextControlEvent, (int32_t* out), {
    var queue = Module.cwControlEvents;
    if (!queue || !queue.length) return 0;
    var event = queue.shift();
    HEAP32[out >> 2] = event.window;
    HEAP32[(out >> 2) + 1] = event.index;
    HEAP32[(out >> 2) + 2] = event.what;
    HEAP32[(out >> 2) + 3] = event.row;
    return 1;
});
// clang-format on

// The text an edit field holds now, as UTF-8, at most size - 1 bytes.
// clang-format off
EM_JS(void, JsFieldText, (int32_t window, int32_t index, char* buffer, int32_t size), {
    var client = document.getElementById("cw-client-" + window);
    var box = client ? (client.cwBoxes || [])[index] : null;
    var control = box ? box.querySelector("input") : null;
    stringToUTF8(control ? control.value : "", buffer, size);
});
// clang-format on

// What the page last showed of a control, so that a drawing changes only what changed.
struct Shown {
    std::string text;
    int32_t check = -1, selection = -2;
    uint32_t style = 0;
    std::vector<std::string> items;
    bool made = false;
};

std::string Joined(const std::vector<std::string>& rows) {
    std::string joined;
    for (size_t i = 0; i < rows.size(); ++i) joined += (i ? "\n" : "") + rows[i];
    return joined;
}

enum ControlInput {
    CHECK_CHANGED = 1,
    LIST_CHOSEN = 2,
    TEXT_CHANGED = 3,
    CLICKED = 4,
    FOCUSED = 5,
    CLOSE_BOX = 6  // a window's close box (canvas_windows.cpp)
};

void TakeControlEvent(DialogState& state, int32_t index, int32_t what, int32_t row) {
    DialogModel& model = *state.model;
    if (index < 0 || index >= model.Count()) return;
    Invalidate(state);
    switch (what) {
    case CHECK_CHANGED:
    case CLICKED: model.Click(index); break;
    case LIST_CHOSEN:
        // The browser's list opened and closed on a row: the notifications of both, in order.
        if (row < 0 || row >= static_cast<int32_t>(model.Control(index).items.size())) return;
        model.OpenList(index);
        if (!state.dead) model.CloseList(index, row);
        break;
    case TEXT_CHANGED: {
        char text[1024];
        JsFieldText(CanvasOf(state.window)->id, index, text, sizeof text);
        model.SetText(index, text);
        break;
    }
    case FOCUSED:
        if (model.Focus() != index) model.SetFocus(index);
        if (!state.dead) SyncFocus(state);
        break;
    default: break;
    }
}

}  // namespace

struct DialogRenderer {
    int32_t window = 0;
    std::vector<Shown> shown;
};

// The page is laid out in CSS pixels, which the browser already scales for the screen.
void ChooseDialogScale(HWND) { Layer().dialogScale = UNSCALED; }

bool DialogEventHook(HWND, const HostEvent&) { return false; }

DialogRenderer* CreateRenderer(DialogState& state) {
    if (!state.window || !CanvasOf(state.window)) return nullptr;
    auto* made = new DialogRenderer;
    made->window = CanvasOf(state.window)->id;
    const DialogModel& model = *state.model;
    made->shown.resize(static_cast<size_t>(model.Count()));
    for (int32_t i = 0; i < model.Count(); ++i) {
        const DialogControl& control = model.Control(i);
        const PixelRect rect = ControlRect(control);
        JsMakeControl(made->window, i, KindOf(control.kind), control.id, rect.x, rect.y, rect.width,
                      rect.height, (control.style & WS_TABSTOP) ? 1 : 0,
                      (control.style & ES_NUMBER_STYLE) ? 1 : 0, control.text.c_str());
        made->shown[static_cast<size_t>(i)].text = control.text;
    }
    return made;
}

void DrawDialog(DialogState& state) {
    DialogRenderer* renderer = state.renderer;
    if (!renderer || !LiveWindow(state.window)) return;
    ++Layer().dialogDraws;
    const DialogModel& model = *state.model;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const DialogControl& control = model.Control(i);
        Shown& shown = renderer->shown[static_cast<size_t>(i)];
        const bool itemsChanged = control.items != shown.items;
        if (shown.made && control.text == shown.text && control.check == shown.check &&
            control.selection == shown.selection && control.style == shown.style && !itemsChanged)
            continue;
        const std::string items = Joined(control.items);
        JsSyncControl(renderer->window, i, control.text.c_str(), control.check, control.selection,
                      (control.style & WS_DISABLED) ? 1 : 0, (control.style & WS_VISIBLE) ? 1 : 0,
                      itemsChanged || !shown.made ? items.c_str() : nullptr);
        shown.made = true;
        shown.text = control.text;
        shown.check = control.check;
        shown.selection = control.selection;
        shown.style = control.style;
        shown.items = control.items;
    }
}

void DestroyRenderer(DialogRenderer* renderer) { delete renderer; }

bool TakeControlEvents() {
    bool any = false;
    int32_t event[4];
    while (JsNextControlEvent(event)) {
        any = true;
        HWND window = WindowOfCanvasId(event[0]);
        if (window && event[2] == CLOSE_BOX) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            continue;
        }
        DialogState* state = window ? DialogOf(window) : nullptr;
        if (!state || state->window != window) continue;
        Busy busy(*state);
        TakeControlEvent(*state, event[1], event[2], event[3]);
    }
    return any;
}

}  // namespace portable
