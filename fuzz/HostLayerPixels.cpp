// Pixel worlds from the host: a layer map converted to a texture and a frame copied between an input and an output
// world whose sizes and row bytes disagree with each other and with the rendered frame (rows shorter than the
// width among them), plus the render size the main command reads from project text.
#include "host/PixelCopy.h"
#include "host/RenderGlue.h"
#include "render/texture/TextureImage.h"
#include "testhost/RenderCommand.h"

#include <string>
#include <vector>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// A world of the given size whose memory holds exactly rowbytes x height bytes, filled from the input.
PF_LayerDef makeWorld(Reader& r, std::vector<PF_Pixel>& store) {
    const int32_t width = r.next() % 40;
    const int32_t height = r.next() % 40;
    const int32_t rowPixels = r.next() % 48;
    const int32_t rowbytes = rowPixels * 4 + (r.next() % 4);
    store.assign(static_cast<size_t>(rowPixels) * static_cast<size_t>(height) + 1, PF_Pixel{0, 0, 0, 0});
    for (PF_Pixel& p : store) p = PF_Pixel{r.next(), r.next(), r.next(), r.next()};
    PF_LayerDef w{};
    w.data = height > 0 && rowPixels > 0 ? store.data() : nullptr;
    w.width = width;
    w.height = height;
    w.rowbytes = rowbytes;
    w.world_flags = PF_WorldFlag_WRITEABLE;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    std::vector<PF_Pixel> inStore, outStore;
    const PF_LayerDef input = makeWorld(r, inStore);
    PF_LayerDef output = makeWorld(r, outStore);
    const int32_t renderWidth = r.next() % 50;
    const int32_t renderHeight = r.next() % 50;
    qx::PixelRules rules;
    rules.mode = static_cast<qx::PixelMode>(r.next() % 5);
    rules.background[0] = r.next() / 255.0;
    std::vector<uint8_t> rendered(static_cast<size_t>(renderWidth) * static_cast<size_t>(renderHeight) * 4 + 4);
    for (uint8_t& b : rendered) b = r.next();
    (void)qx::copyFrame(
        rules,
        [&](int32_t x, int32_t row, uint8_t rgba[4]) {
            // The copy asks only for pixels the rendered frame holds.
            if (x < 0 || row < 0 || x >= renderWidth || row >= renderHeight) __builtin_trap();
            const uint8_t* p = rendered.data() + (static_cast<size_t>(row) * renderWidth + x) * 4;
            for (int k = 0; k < 4; ++k) rgba[k] = p[k];
        },
        renderWidth, renderHeight, input, output);
    (void)qx::layerToImageMap(input, "|ExtMap1");

    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t w = 0, h = 0;
    (void)qxhost::projectRenderSize(text, w, h);
    (void)qxhost::withRenderMethod(text, 2);
    return 0;
}
