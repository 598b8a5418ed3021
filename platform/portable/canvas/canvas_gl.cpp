// canvas_gl.cpp -- a canvas shows a frame: 8-bit pixels through their palette on the GPU (WebGL 2), or RGBA pixels
//
// The 8-bit frame goes up as it is, a quarter of its RGBA size, with its 256 colours beside
// it; a fragment shader finds each canvas pixel's source pixel with the present's own integer
// rule (NearestSource) and its colour in the table, so the canvas holds exactly the bytes
// the CPU's conversion would give. Without WebGL 2 the canvas takes RGBA through a 2D context.
#include <emscripten.h>

#include "platform/portable/canvas/canvas_host.h"

namespace portable {

namespace {

// Makes Module.cwGl(canvas): the canvas's WebGL 2 state (made on first use, kept on the
// canvas), or null where there is none. Its two programs draw one triangle over the canvas:
// the indexed one reads the source rectangle's 8-bit texture and the colour table, the
// direct one an RGBA texture of the canvas's size. Rows go top down, as the frame's do.
// clang-format off
EM_JS(void, JsSetUpGl, (), {
    if (Module.cwGl) return;
    var VERTEX = "#version 300 es\n" +
        "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n" +
        "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    var INDEXED = "#version 300 es\nprecision highp float; precision highp int;\n" +
        "uniform highp usampler2D frame; uniform highp sampler2D colours;\n" +
        "uniform ivec2 source; uniform ivec2 target; out vec4 colour;\n" +
        "void main() { int x = int(gl_FragCoord.x); int y = target.y - 1 - int(gl_FragCoord.y);\n" +
        "  ivec2 from = source == target ? ivec2(x, y) :\n" +
        "      ivec2(((2 * x + 1) * source.x) / (2 * target.x),\n" +
        "            ((2 * y + 1) * source.y) / (2 * target.y));\n" +
        "  uint index = texelFetch(frame, from, 0).r;\n" +
        "  colour = texelFetch(colours, ivec2(int(index), 0), 0); }\n";
    var DIRECT = "#version 300 es\nprecision highp float; precision highp int;\n" +
        "uniform highp sampler2D picture; uniform ivec2 target; out vec4 colour;\n" +
        "void main() { colour = texelFetch(picture, ivec2(int(gl_FragCoord.x),\n" +
        "  target.y - 1 - int(gl_FragCoord.y)), 0); }\n";
    var build = function(gl, fragment) {
        var program = gl.createProgram();
        [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, fragment]].forEach(function(part) {
            var shader = gl.createShader(part[0]);
            gl.shaderSource(shader, part[1]);
            gl.compileShader(shader);
            gl.attachShader(program, shader);
        });
        gl.linkProgram(program);
        return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
    };
    // Fills a texture from the heap, remaking its storage only when its size changes.
    Module.cwUpload = function(gl, texture, inner, format, width, height, offset) {
        gl.bindTexture(gl.TEXTURE_2D, texture);
        if (texture.cwWidth === width && texture.cwHeight === height) {
            gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, format, gl.UNSIGNED_BYTE,
                             HEAPU8, offset);
        } else {
            gl.texImage2D(gl.TEXTURE_2D, 0, inner, width, height, 0, format, gl.UNSIGNED_BYTE,
                          HEAPU8, offset);
            texture.cwWidth = width;
            texture.cwHeight = height;
        }
    };
    var texture = function(gl) {
        var made = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, made);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        return made;
    };
    Module.cwGl = function(canvas) {
        if (canvas.cwGl !== undefined) return canvas.cwGl;
        canvas.cwGl = null;
        // The drawing is kept after it is shown only where a reader asks for it (the page's
        // test build): keeping it costs a copy a frame.
        var gl = canvas.getContext("webgl2", {alpha: false, antialias: false, depth: false,
                                              stencil: false,
                                              preserveDrawingBuffer: !!Module.cwKeepDrawing});
        if (!gl) return null;
        var indexed = build(gl, INDEXED), direct = build(gl, DIRECT);
        if (!indexed || !direct) return null;
        canvas.cwGl = {gl: gl, indexed: indexed, direct: direct, frame: texture(gl),
                       colours: texture(gl), picture: texture(gl)};
        return canvas.cwGl;
    };
});
// clang-format on

// Shows source rectangle (x, y, width x height of the 8-bit pixels, pitch bytes a row)
// through the 256 RGBA colours on the whole canvas, made targetWidth x targetHeight;
// 0 without WebGL 2.
// clang-format off
EM_JS(int32_t, JsShowIndexed, (int32_t id, const uint8_t* bits, int32_t pitch, int32_t width,
                               int32_t height, const uint32_t* colours, int32_t targetWidth,
                               int32_t targetHeight), {
    var canvas = document.getElementById("cw-canvas-" + id);
    if (!canvas || canvas.cwContext) return 0;
    if (canvas.width !== targetWidth) canvas.width = targetWidth;
    if (canvas.height !== targetHeight) canvas.height = targetHeight;
    var state = Module.cwGl(canvas);
    if (!state) return 0;
    var gl = state.gl;
    gl.viewport(0, 0, targetWidth, targetHeight);
    gl.useProgram(state.indexed);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, pitch);
    gl.activeTexture(gl.TEXTURE0);
    Module.cwUpload(gl, state.frame, gl.R8UI, gl.RED_INTEGER, width, height, bits);
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
    gl.activeTexture(gl.TEXTURE1);
    Module.cwUpload(gl, state.colours, gl.RGBA8, gl.RGBA, 256, 1, colours);
    gl.uniform1i(gl.getUniformLocation(state.indexed, "frame"), 0);
    gl.uniform1i(gl.getUniformLocation(state.indexed, "colours"), 1);
    gl.uniform2i(gl.getUniformLocation(state.indexed, "source"), width, height);
    gl.uniform2i(gl.getUniformLocation(state.indexed, "target"), targetWidth, targetHeight);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    return 1;
});
// clang-format on

// Shows width x height RGBA pixels on the canvas, which takes their size: through WebGL 2
// where the canvas has it, else through a 2D context.
// clang-format off
EM_JS(void, JsShowRgba, (int32_t id, const uint32_t* pixels, int32_t width, int32_t height), {
    var canvas = document.getElementById("cw-canvas-" + id);
    if (!canvas) return;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    var state = canvas.cwContext ? null : Module.cwGl(canvas);
    if (state) {
        var gl = state.gl;
        gl.viewport(0, 0, width, height);
        gl.useProgram(state.direct);
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
        gl.activeTexture(gl.TEXTURE0);
        Module.cwUpload(gl, state.picture, gl.RGBA8, gl.RGBA, width, height, pixels);
        gl.uniform1i(gl.getUniformLocation(state.direct, "picture"), 0);
        gl.uniform2i(gl.getUniformLocation(state.direct, "target"), width, height);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        return;
    }
    if (!canvas.cwContext) canvas.cwContext = canvas.getContext("2d", {alpha: false});
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    canvas.cwContext.putImageData(new ImageData(bytes, width, height), 0, 0);
});
// clang-format on

}  // namespace

void SetUpCanvasDrawing() { JsSetUpGl(); }

bool ShowIndexed(HostWindow* window, const uint8_t* bits, int32_t pitch, int32_t width,
                 int32_t height, const uint32_t colours[256], int32_t targetWidth,
                 int32_t targetHeight) {
    return JsShowIndexed(window->id, bits, pitch, width, height, colours, targetWidth,
                         targetHeight) != 0;
}

void ShowRgba(HostWindow* window, const uint32_t* pixels, int32_t width, int32_t height) {
    JsShowRgba(window->id, pixels, width, height);
}

}  // namespace portable
