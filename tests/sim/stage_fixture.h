// stage_fixture.h -- the stage tests' frame buffer with guard rows, draw counting, start state
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/state/random.h"
#include "sim/state/state.h"

// An 8-bit frame buffer the test owns, with a guard band of rows before and after it so
// that a stray write outside the picture shows up as a changed guard byte.
class TestBuffer {
public:
    static constexpr int32_t GUARD_ROWS = 2;
    static constexpr uint8_t GUARD_BYTE = 0xA5;

    TestBuffer(int32_t width, int32_t height, int32_t pitch = 0)
        : width_(width),
          height_(height),
          pitch_(pitch > 0 ? pitch : width),
          storage_(static_cast<std::size_t>(pitch_) * (height + 2 * GUARD_ROWS), GUARD_BYTE) {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) at(x, y) = 0;
    }

    // Makes this buffer the locked frame: lockInfo, simWidth and simHeight.
    void Install() {
        lockInfo = Locked();
        simWidth = width_;
        simHeight = height_;
    }

    LockedBuffer Locked() { return LockedBuffer{1, width_, height_, pitch_, bits()}; }

    uint8_t* bits() { return storage_.data() + static_cast<std::size_t>(pitch_) * GUARD_ROWS; }
    uint8_t& at(int32_t x, int32_t y) {
        return bits()[static_cast<std::ptrdiff_t>(y) * pitch_ + x];
    }
    uint8_t at(int32_t x, int32_t y) const {
        return storage_[static_cast<std::size_t>(pitch_) * (GUARD_ROWS + y) + x];
    }

    // Every byte outside the width x height picture (guard rows and row padding) intact.
    bool GuardsIntact() const {
        for (std::size_t i = 0; i < storage_.size(); ++i) {
            const int64_t row = static_cast<int64_t>(i / pitch_) - GUARD_ROWS;
            const int64_t col = static_cast<int64_t>(i % pitch_);
            const bool inside = row >= 0 && row < height_ && col < width_;
            if (!inside && storage_[i] != GUARD_BYTE) return false;
        }
        return true;
    }

    // The picture only, row by row, without padding.
    std::vector<uint8_t> Pixels() const {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) out.push_back(at(x, y));
        return out;
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t pitch() const { return pitch_; }

private:
    int32_t width_, height_, pitch_;
    std::vector<uint8_t> storage_;
};

// Number of rand() draws that lead from the state `from` to the current state, or -1 if
// the current state is not reached within `limit` draws.
inline int64_t DrawsSince(uint32_t from, int64_t limit = 1000000) {
    const uint32_t target = sim::RandomState();
    uint32_t s = from;
    for (int64_t n = 0; n <= limit; ++n) {
        if (s == target) return n;
        s = s * 214013u + 2531011u;
    }
    return -1;
}

// Every stage test starts from the program's start-of-run state and a fixed seed.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        sim::srand(20240601);
    }
    void TearDown() override { ResetProgramState(); }
};
