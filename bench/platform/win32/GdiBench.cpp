// Figures of the window layer's rasteriser: filling and copying a 1920 x 1080 surface, and drawing text runs.
#include "platform/win32/Win32.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace win32;

// Holds a memory DC with a 32-bit DIB section selected into it. Only a surface built with fresh
// true resets the desktop, before its handles are made and again on destruction. Where two are
// used, the fresh one must be declared first, so that it is destroyed last.
struct FullHd {
    static constexpr int kWidth = 1920, kHeight = 1080;
    explicit FullHd(bool fresh = true) : fresh_(fresh) {
        if (fresh) resetDesktop();
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kWidth;
        // A negative height makes the DIB top-down, so the first row in memory is the top row of
        // the picture.
        bmi.bmiHeader.biHeight = -kHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        info = bmi;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
    }
    ~FullHd() {
        if (fresh_) resetDesktop();
    }
    bool fresh_;
    BITMAPINFO info;
    HDC dc;
    HBITMAP bitmap;
    void* bits = nullptr;
};

void FillFullHd(benchmark::State& state) {
    FullHd s;
    HBRUSH brushes[2] = {CreateSolidBrush(RGB(10, 20, 30)), CreateSolidBrush(RGB(200, 100, 50))};
    RECT all{0, 0, FullHd::kWidth, FullHd::kHeight};
    int i = 0;
    for (auto _ : state) {
        // The low bit of i switches between the two brushes, so each fill changes the colour left
        // by the one before.
        FillRect(s.dc, &all, brushes[i++ & 1]);
        // Makes the compiler treat memory as observed here, so the writes cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    // Items are pixels: 1920 * 1080 = 2,073,600 for each iteration.
    state.SetItemsProcessed(state.iterations() * FullHd::kWidth * FullHd::kHeight);
}
BENCHMARK(FillFullHd)->Unit(benchmark::kMillisecond);

// The picture copy of the window library: a 24-bit bottom-up DIB set into a device.
void SetDIBitsFullHd(benchmark::State& state) {
    FullHd s;
    BITMAPINFO src = s.info;
    src.bmiHeader.biBitCount = 24;
    src.bmiHeader.biHeight = FullHd::kHeight;
    // DIB rows are padded to whole 32-bit words: (46080 + 31) / 32 = 1440 words, or 5760 bytes a
    // row and 6,220,800 bytes in all.
    std::vector<uint8_t> pixels(static_cast<size_t>(((FullHd::kWidth * 24 + 31) / 32) * 4) * FullHd::kHeight, 0x7F);
    for (auto _ : state) {
        SetDIBitsToDevice(s.dc, 0, 0, FullHd::kWidth, FullHd::kHeight, 0, 0, 0, FullHd::kHeight, pixels.data(), &src,
                          DIB_RGB_COLORS);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FullHd::kWidth * FullHd::kHeight);
}
BENCHMARK(SetDIBitsFullHd)->Unit(benchmark::kMillisecond);

void BitBltFullHd(benchmark::State& state) {
    FullHd a;
    // Passing false matters: a reset here would come after a's DC and bitmap were made.
    // Destruction runs in reverse, so b goes first and a then resets the desktop.
    FullHd b(false); // a second surface on the same desktop
    for (auto _ : state) {
        BitBlt(a.dc, 0, 0, FullHd::kWidth, FullHd::kHeight, b.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FullHd::kWidth * FullHd::kHeight);
}
BENCHMARK(BitBltFullHd)->Unit(benchmark::kMillisecond);

// 10,000 labels of a dialog's size drawn with DrawTextA.
void TenThousandTextRuns(benchmark::State& state) {
    FullHd s;
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // Labels sit in 16 columns 120 pixels apart and 67 rows of 16, which fits 1920 x 1072.
            // Label 17 gets column 1, row 1: (120, 16, 238, 32). After 1072 labels the grid starts
            // again over the earlier text.
            RECT r{(i % 16) * 120, (i / 16 % 67) * 16, (i % 16) * 120 + 118, (i / 16 % 67) * 16 + 16};
            DrawTextA(s.dc, "Bevel depth 12.5", -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TenThousandTextRuns)->Unit(benchmark::kMillisecond);

} // namespace
