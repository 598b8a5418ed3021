// dialog_imgui.cpp -- draws a portable dialog with Dear ImGui in the classic grey look
//
// Dear ImGui is used for its font atlas, its draw lists and its SDL_Renderer backend only:
// the controls are drawn from the dialog model, and input reaches them as window messages
// (dialog_controls.cpp), so no ImGui widget state is involved.
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/portable/win32/dialog/dialog_internal.h"
#include "platform/portable/host/sdl_host.h"
#include "platform/portable/api/test_hooks.h"

namespace portable {

struct DialogRenderer {
    SDL_Renderer* renderer = nullptr;
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    std::vector<float> editScroll;  // per control: how far an edit field's text is scrolled
    std::vector<uint32_t>* capture = nullptr;  // set while ReadDialogPixels wants the picture
};

namespace {

// The font's line height: the 13 pixels of 8-point MS Sans Serif on a 96-dpi screen, more
// on a denser one. The first face with which every caption fits its control is used.
constexpr float FONT_PIXELS_96 = 13.0f;
float FontPixels() { return FONT_PIXELS_96 * float(DialogScale()) / float(UNSCALED); }
const char* const FONT_FILES[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
};

// The classic Windows colours, as ImGui's 0xAABBGGRR.
constexpr ImU32 Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | b << 16 | g << 8 | r;
}
constexpr ImU32 FACE = Rgb(192, 192, 192);
constexpr ImU32 HIGHLIGHT = Rgb(255, 255, 255);
constexpr ImU32 LIGHT = Rgb(223, 223, 223);
constexpr ImU32 SHADOW = Rgb(128, 128, 128);
constexpr ImU32 DARK = Rgb(0, 0, 0);
constexpr ImU32 WINDOW = Rgb(255, 255, 255);
constexpr ImU32 TEXT = Rgb(0, 0, 0);
constexpr ImU32 SELECTION = Rgb(0, 0, 128);
constexpr ImU32 SELECTED_TEXT = Rgb(255, 255, 255);

constexpr int32_t DROP_BUTTON_WIDTH = 16;  // a scroll bar's width at 96 dpi

class Painter {
public:
    Painter(ImDrawList* list, ImFont* font) : list_(list), font_(font) {}

    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, ImU32 color) {
        if (w > 0 && h > 0)
            list_->AddRectFilled(ImVec2(float(x), float(y)), ImVec2(float(x + w), float(y + h)),
                                 color);
    }
    void Frame(int32_t x, int32_t y, int32_t w, int32_t h, ImU32 topLeft, ImU32 bottomRight) {
        Fill(x, y, w - 1, 1, topLeft);
        Fill(x, y, 1, h - 1, topLeft);
        Fill(x, y + h - 1, w, 1, bottomRight);
        Fill(x + w - 1, y, 1, h, bottomRight);
    }
    // Two-pixel 3D edges: a raised button face, or the sunken well of fields and boxes.
    void Raised(const PixelRect& r) {
        Frame(r.x, r.y, r.width, r.height, HIGHLIGHT, DARK);
        Frame(r.x + 1, r.y + 1, r.width - 2, r.height - 2, LIGHT, SHADOW);
    }
    void Sunken(const PixelRect& r) {
        Frame(r.x, r.y, r.width, r.height, SHADOW, HIGHLIGHT);
        Frame(r.x + 1, r.y + 1, r.width - 2, r.height - 2, DARK, LIGHT);
    }
    // The dotted rectangle of the keyboard focus.
    void FocusFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t i = 0; i < w; i += 2) {
            Fill(x + i, y, 1, 1, DARK);
            Fill(x + i, y + h - 1, 1, 1, DARK);
        }
        for (int32_t i = 0; i < h; i += 2) {
            Fill(x, y + i, 1, 1, DARK);
            Fill(x + w - 1, y + i, 1, 1, DARK);
        }
    }
    float Width(const std::string& text) const {
        return font_->CalcTextSizeA(FontPixels(), 1e9f, 0.0f, text.c_str()).x;
    }
    void Text(float x, float y, const std::string& text, ImU32 color, const PixelRect& clip) {
        const ImVec4 clipRect(float(clip.x), float(clip.y), float(clip.x + clip.width),
                              float(clip.y + clip.height));
        list_->AddText(font_, FontPixels(), ImVec2(float(int32_t(x)), float(int32_t(y))), color,
                       text.c_str(), nullptr, 0.0f, &clipRect);
    }
    float Middle(const PixelRect& r) const {
        return float(r.y) + (float(r.height) - FontPixels()) / 2.0f;
    }

private:
    ImDrawList* list_;
    ImFont* font_;
};

void DrawCheckMark(Painter& p, int32_t x, int32_t y) {
    // The classic 7 x 7 tick: each column three pixels tall along two slopes, each pixel a
    // square of the scale's whole pixels.
    const int32_t tops[7] = {2, 3, 4, 3, 2, 1, 0};
    const int32_t unit = std::max(1, DialogScale() / UNSCALED);
    for (int32_t column = 0; column < 7; ++column)
        p.Fill(x + column * unit, y + tops[column] * unit, unit, 3 * unit, DARK);
}

void DrawGroupBox(Painter& p, const DialogControl& control, const PixelRect& r) {
    const int32_t top = r.y + int32_t(FontPixels()) / 2;
    p.Frame(r.x, top, r.width - 1, r.height - (top - r.y) - 1, SHADOW, SHADOW);
    p.Frame(r.x + 1, top + 1, r.width - 1, r.height - (top - r.y) - 1, HIGHLIGHT, HIGHLIGHT);
    p.Frame(r.x + 1, top + 1, r.width - 3, r.height - (top - r.y) - 3, HIGHLIGHT, SHADOW);
    if (control.text.empty()) return;
    const int32_t textX = r.x + 8;
    const int32_t width = int32_t(p.Width(control.text)) + 4;
    p.Fill(textX - 2, r.y, width, int32_t(FontPixels()), FACE);
    p.Text(float(textX), float(r.y), control.text, TEXT, r);
}

void DrawCheckBox(Painter& p, const DialogControl& control, const PixelRect& r, bool focused) {
    const int32_t size = Scaled(CHECK_BOX_SIZE);
    const PixelRect box{r.x, r.y + (r.height - size) / 2, size, size};
    p.Sunken(box);
    p.Fill(box.x + 2, box.y + 2, box.width - 4, box.height - 4, control.pushed ? FACE : WINDOW);
    if (control.check == 1)
        DrawCheckMark(p, box.x + (box.width - 7 * std::max(1, DialogScale() / UNSCALED)) / 2,
                      box.y + (box.height - 7 * std::max(1, DialogScale() / UNSCALED)) / 2);
    if (control.check == 2) {
        for (int32_t i = 0; i < 9; ++i)  // indeterminate: a grey chequer
            for (int32_t j = (i % 2); j < 9; j += 2)
                p.Fill(box.x + 2 + j, box.y + 2 + i, 1, 1, SHADOW);
    }
    const float textX = float(r.x + size + Scaled(4));
    const float textY = p.Middle(r);
    p.Text(textX, textY, control.text, TEXT, r);
    if (focused) {
        const int32_t width =
            std::min(int32_t(p.Width(control.text)) + 3, r.x + r.width - int32_t(textX) + 1);
        p.FocusFrame(int32_t(textX) - 1, int32_t(textY), width, int32_t(FontPixels()) + 1);
    }
}

void DrawPushButton(Painter& p, const DialogControl& control, const PixelRect& r, bool focused) {
    PixelRect face = r;
    if (focused) {  // the focused push button is the default one: a black frame around it
        p.Frame(r.x, r.y, r.width, r.height, DARK, DARK);
        face = PixelRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    }
    p.Fill(face.x, face.y, face.width, face.height, FACE);
    if (control.pushed) {
        p.Frame(face.x, face.y, face.width, face.height, SHADOW, SHADOW);
    } else {
        p.Raised(face);
    }
    const int32_t shift = control.pushed ? 1 : 0;
    const float width = p.Width(control.text);
    const float x = float(face.x) + (float(face.width) - width) / 2.0f + float(shift);
    p.Text(x, p.Middle(face) + float(shift), control.text, TEXT, face);
    if (focused) p.FocusFrame(face.x + 3, face.y + 3, face.width - 6, face.height - 6);
}

void DrawEdit(Painter& p, DialogState& state, int32_t index, const PixelRect& r, bool focused,
              float* scroll) {
    const DialogControl& control = state.model->Control(index);
    p.Sunken(r);
    p.Fill(r.x + 2, r.y + 2, r.width - 4, r.height - 4, WINDOW);
    const PixelRect inner{r.x + 2, r.y + 2, r.width - 4, r.height - 4};
    const float origin = float(inner.x + 1);
    // Caret offsets of every position, then a scroll that keeps the caret in view. Each
    // offset adds one character's advance to the last, as the font measures a line, so a
    // long text costs one pass rather than one measure of every prefix.
    std::vector<float> offsets(control.text.size() + 1, 0.0f);
    for (size_t i = 1; i <= control.text.size(); ++i)
        offsets[i] = offsets[i - 1] + p.Width(control.text.substr(i - 1, 1));
    const float caret = offsets[static_cast<size_t>(control.caret)];
    const float room = float(inner.width - 3);
    if (caret - *scroll > room) *scroll = caret - room;
    if (caret < *scroll) *scroll = caret;
    const float textX = origin - *scroll;
    const float textY = p.Middle(r);
    p.Text(textX, textY, control.text, TEXT, inner);
    if (focused && control.caret != control.anchor) {
        const size_t lo = static_cast<size_t>(std::min(control.caret, control.anchor));
        const size_t hi = static_cast<size_t>(std::max(control.caret, control.anchor));
        const int32_t x0 = std::max(inner.x, int32_t(textX + offsets[lo]));
        const int32_t x1 = std::min(inner.x + inner.width, int32_t(textX + offsets[hi]));
        p.Fill(x0, int32_t(textY), x1 - x0, int32_t(FontPixels()), SELECTION);
        p.Text(textX + offsets[lo], textY, control.text.substr(lo, hi - lo), SELECTED_TEXT,
               PixelRect{x0, inner.y, x1 - x0, inner.height});
    }
    if (focused) p.Fill(int32_t(textX + caret), int32_t(textY), 1, int32_t(FontPixels()), DARK);
    if (state.caretPositions.size() < state.controls.size())
        state.caretPositions.resize(state.controls.size());
    std::vector<float>& positions = state.caretPositions[static_cast<size_t>(index)];
    positions.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) positions[i] = textX + offsets[i];
}

void DrawDropTriangle(Painter& p, int32_t centreX, int32_t top) {
    for (int32_t row = 0; row < 4; ++row)
        p.Fill(centreX - 3 + row, top + row, 7 - 2 * row, 1, DARK);
}

void DrawComboFace(Painter& p, const DialogControl& control, const PixelRect& r, bool focused) {
    p.Sunken(r);
    p.Fill(r.x + 2, r.y + 2, r.width - 4, r.height - 4, WINDOW);
    const int32_t buttonWidth = Scaled(DROP_BUTTON_WIDTH);
    const PixelRect button{r.x + r.width - 2 - buttonWidth, r.y + 2, buttonWidth, r.height - 4};
    p.Fill(button.x, button.y, button.width, button.height, FACE);
    if (control.dropped) p.Frame(button.x, button.y, button.width, button.height, SHADOW, SHADOW);
    else p.Raised(button);
    const int32_t shift = control.dropped ? 1 : 0;
    DrawDropTriangle(p, button.x + button.width / 2 + shift,
                     button.y + (button.height - 4) / 2 + shift);
    const PixelRect field{r.x + 3, r.y + 3, button.x - r.x - 4, r.height - 6};
    const bool selected = focused && !control.dropped;
    if (selected) p.Fill(field.x, field.y, field.width, field.height, SELECTION);
    if (control.selection >= 0 && control.selection < static_cast<int32_t>(control.items.size())) {
        p.Text(float(field.x + 2), p.Middle(r),
               control.items[static_cast<size_t>(control.selection)],
               selected ? SELECTED_TEXT : TEXT, field);
    }
    if (selected) p.FocusFrame(field.x, field.y, field.width, field.height);
}

void DrawComboList(Painter& p, const DialogControl& control) {
    const PixelRect list = ComboListRect(control);
    p.Frame(list.x, list.y, list.width, list.height, DARK, DARK);
    p.Fill(list.x + 1, list.y + 1, list.width - 2, list.height - 2, WINDOW);
    const PixelRect inside{list.x + 1, list.y + 1, list.width - 2, list.height - 2};
    for (size_t row = 0; row < control.items.size(); ++row) {
        const int32_t rowHeight = Scaled(LIST_ROW_HEIGHT);
        const int32_t y = inside.y + int32_t(row) * rowHeight;
        if (y + rowHeight > inside.y + inside.height) break;
        const bool lit = int32_t(row) == control.highlight;
        if (lit) p.Fill(inside.x, y, inside.width, rowHeight, SELECTION);
        p.Text(float(inside.x + 2), float(y) + (float(rowHeight) - FontPixels()) / 2.0f,
               control.items[row], lit ? SELECTED_TEXT : TEXT, inside);
    }
}

bool Readable(const char* path) { return access(path, R_OK) == 0; }

// The first loaded face with which every caption of the dialog fits its control.
ImFont* ChooseFont(const std::vector<ImFont*>& fonts, const DialogModel& model) {
    for (ImFont* font : fonts) {
        bool fits = true;
        for (int32_t i = 0; i < model.Count() && fits; ++i) {
            const DialogControl& control = model.Control(i);
            float room = float(ControlRect(control).width);
            if (control.kind == ControlKind::CheckBox)
                room -= float(Scaled(CHECK_BOX_SIZE) + Scaled(4));
            if (control.kind == ControlKind::PushButton) room -= 4.0f;
            if (control.kind == ControlKind::GroupBox) room -= 12.0f;
            fits = font->CalcTextSizeA(FontPixels(), 1e9f, 0.0f, control.text.c_str()).x <= room;
        }
        if (fits) return font;
    }
    return fonts.empty() ? nullptr : fonts.front();
}

// Dear ImGui's memory through operator new, which throws std::bad_alloc when none is left:
// ImGui takes what its own allocator gives unchecked, so a null block would be written to
// (a font file it cannot hold asserts). A start-up that runs out then ends with its reason.
void* ImGuiAllocate(size_t size, void*) { return ::operator new(size); }
void ImGuiFree(void* block, void*) { ::operator delete(block); }

}  // namespace

DialogRenderer* CreateRenderer(DialogState& state) {
    if (SdlHost().imguiContextInUse || !state.window || !SdlOf(state.window)) return nullptr;
    // The software renderer: a small dialog needs no GPU, and it works on every video
    // driver, offscreen included.
    SDL_Renderer* renderer = SDL_CreateRenderer(SdlOf(state.window), -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return nullptr;
    auto* result = new DialogRenderer;
    result->renderer = renderer;
    IMGUI_CHECKVERSION();
    ImGui::SetAllocatorFunctions(ImGuiAllocate, ImGuiFree);
    result->context = ImGui::CreateContext();
    SdlHost().imguiContextInUse = true;
    ImGui::SetCurrentContext(result->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The cursor belongs to the program (the full-screen mode hides it), not to ImGui.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    std::vector<ImFont*> fonts;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    for (const char* file : FONT_FILES) {
        if (!Readable(file)) continue;
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(file, FontPixels(), &config))
            fonts.push_back(font);
    }
    if (fonts.empty()) {  // no system font: ImGui's own, which is all there is
        ImFontConfig builtIn;
        builtIn.SizePixels = FontPixels();
        fonts.push_back(io.Fonts->AddFontDefault(&builtIn));
    }
    ImGui_ImplSDL2_InitForSDLRenderer(SdlOf(state.window));
    ImGui_ImplSDLRenderer_Init(renderer);
    io.Fonts->Build();
    result->font = ChooseFont(fonts, *state.model);
    return result;
}

void DrawDialog(DialogState& state) {
    DialogRenderer* r = state.renderer;
    if (!r || !LiveWindow(state.window)) return;
    ++Layer().dialogDraws;
    ImGui::SetCurrentContext(r->context);
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The backend reads SDL's global mouse state, which follows every window; the dialog
    // takes only what its own events said.
    io.MousePos = state.mouseX >= 0 ? ImVec2(float(state.mouseX), float(state.mouseY))
                                    : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = state.mouseDown || state.mousePressed;
    io.MouseDown[1] = io.MouseDown[2] = false;
    state.mousePressed = false;
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 1000.0f;
    ImGui::NewFrame();

    Painter painter(ImGui::GetBackgroundDrawList(), r->font);
    Painter top(ImGui::GetForegroundDrawList(), r->font);
    const DialogModel& model = *state.model;
    r->editScroll.resize(static_cast<size_t>(model.Count()), 0.0f);
    int32_t dropped = -1;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const DialogControl& control = model.Control(i);
        if (!(control.style & WS_VISIBLE)) continue;
        const PixelRect rect = ControlRect(control);
        const bool focused = model.Focus() == i;
        switch (control.kind) {
        case ControlKind::GroupBox: DrawGroupBox(painter, control, rect); break;
        case ControlKind::Static:
            painter.Text(float(rect.x), float(rect.y), control.text, TEXT, rect);
            break;
        case ControlKind::CheckBox: DrawCheckBox(painter, control, rect, focused); break;
        case ControlKind::PushButton: DrawPushButton(painter, control, rect, focused); break;
        case ControlKind::Edit:
            DrawEdit(painter, state, i, rect, focused, &r->editScroll[static_cast<size_t>(i)]);
            break;
        case ControlKind::ComboBox:
            DrawComboFace(painter, control, rect, focused);
            if (control.dropped) dropped = i;
            break;
        default: break;
        }
    }
    if (dropped >= 0) DrawComboList(top, model.Control(dropped));  // above everything else

    ImGui::Render();
    SDL_SetRenderDrawColor(r->renderer, 192, 192, 192, 255);
    SDL_RenderClear(r->renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (r->capture) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(r->renderer, &width, &height);
        r->capture->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (SDL_RenderReadPixels(r->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, r->capture->data(),
                                 width * 4) != 0) {
            r->capture->clear();
        }
    }
    SDL_RenderPresent(r->renderer);
}

void DestroyRenderer(DialogRenderer* renderer) {
    if (!renderer) return;
    ImGui::SetCurrentContext(renderer->context);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(renderer->context);
    SdlHost().imguiContextInUse = false;
    SDL_DestroyRenderer(renderer->renderer);
    delete renderer;
}

bool ReadDialogPixels(HWND dialog, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    DialogState* state = DialogOf(dialog);
    if (!state || state->window != dialog || !state->renderer || !pixels) return false;
    Busy busy(*state);
    state->renderer->capture = pixels;
    DrawDialog(*state);
    if (!state->dead && state->renderer) state->renderer->capture = nullptr;
    if (pixels->empty()) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(state->renderer->renderer, &w, &h);
    for (uint32_t& pixel : *pixels) pixel &= 0x00FFFFFF;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

}  // namespace portable
